// Sales corrections: the kinds, the totals of the differences per rate on net and gross basis
// (a table of hand-computed cases), and on every engine the pairs with their stock: stock after
// adding, deleting and discarding pairs equals what the saved documents moved.
#include <gtest/gtest.h>

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Values.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/SaveFaults.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "sales/corrections/CorrectionRecord.h"

namespace trovela {
namespace {

using test::S;

TSalesLine Corrected(const QString& kod, double il, double price, const QString& label,
                     double rate, int cls, const QString& basis = "N", double cz = 0) {
    TSalesLine l;
    l.Kod = kod;
    l.Nazw = "Towar " + kod;
    l.JM = "szt";
    l.il = il;
    if (basis == "B") {
        l.CB = price;
        l.CN = NetFromGross2(price, rate);
    } else {
        l.CN = price;
        l.CB = GrossFromNet2(price, rate);
    }
    l.NVat = label;
    l.Vat = rate;
    l.stVAT = cls;
    l.Cz = cz;
    return l;
}

TEST(CorrectionKinds, KindAndTitleOfEveryCorrectedKind) {
    struct Case {
        QString corrected, requested, kind, title;
    } cases[] = {
        {"VAT", "", "KOR", "Faktura Korygująca VAT"},
        {"RAC", "", "KRR", "Rachunek Korygujący"},
        {"RMA", "", "KMA", "Faktura Korygująca VAT Marża"},
        {"PAR", "", "KPA", "Zwrot detaliczny"},
        // a left-over kind of an earlier correction never wins over the corrected document's
        {"VAT", "KPA", "KOR", "Faktura Korygująca VAT"},
        {"EXP", "", "KOR", ""},
        {"EXP", "KRR", "KRR", ""},
        // from the picker, a document not kept in the program
        {"", "KMA", "KMA", "Faktura Korygująca VAT Marża"},
        {"", "", "KOR", "Faktura Korygująca VAT"},
    };
    for (const Case& c : cases) {
        const TCorrectionKind k = CorrectionKindFor(c.corrected, c.requested);
        EXPECT_EQ(S(k.kind), S(c.kind)) << S(c.corrected) << "/" << S(c.requested);
        EXPECT_EQ(S(k.title), S(c.title)) << S(c.corrected) << "/" << S(c.requested);
    }
    EXPECT_TRUE(CanBeCorrected("VAT"));
    EXPECT_FALSE(CanBeCorrected("KOR"));
    EXPECT_FALSE(CanBeCorrected("KPA"));
}

// Each case: the pairs of one correction (the corrected line and how it is corrected) and the
// hand-computed differences.
TEST(CorrectionTotals, DifferencesPerRateOnNetAndGrossBasis) {
    VatLabelBasic = "23%";
    VatLabelPreferential = "8%";
    struct Pair {
        TSalesLine line;
        QString mode;          // "zw" return, "cz" deduction, "" as it stands
        double newQty = -1;    // when >= 0, the "should be" quantity
        double newPrice = -1;  // when >= 0, the "should be" price
        double percent = 100;
    };
    struct Case {
        const char* name;
        QString basis;
        QList<Pair> pairs;
        double n0, n2, v2, n4, v4, n1, v1, net, gross, cost;
    };
    const QList<Case> cases = {
        {"return of 5 at 10.00 net 23%", "N",
         {{Corrected("A", 5, 10, "23%", 23, 2, "N", 6), "zw"}},
         0, -50, -11.50, 0, 0, 0, 0, -50, -61.50, -30},
        {"price 100.00 -> 90.00 of 2 net 23%", "N",
         {{Corrected("A", 2, 100, "23%", 23, 2), "", -1, 90}},
         0, -20, -4.60, 0, 0, 0, 0, -20, -24.60, 0},
        {"quantity 3 -> 4 at 10.00 net 8%", "N",
         {{Corrected("B", 3, 10, "8%", 8, 1), "", 4}},
         0, 0, 0, 0, 0, 10, 0.80, 10, 10.80, 0},
        {"gross 123.00 -> 100.00 of 1 at 23%: VAT on the gross, denominator 123", "B",
         {{Corrected("A", 1, 123, "23%", 23, 2, "B"), "", -1, 100}},
         0, -18.70, -4.30, 0, 0, 0, 0, -18.70, -23.00, 0},
        {"return of all lines, three rates and a zero rate, gross basis", "B",
         {{Corrected("A", 2, 24.60, "23%", 23, 2, "B"), "zw"},
          {Corrected("B", 1, 10.80, "8%", 8, 1, "B"), "zw"},
          {Corrected("Z", 1, 40, "0%", 0, 0, "B"), "zw"}},
         -40, -40, -9.20, 0, 0, -10, -0.80, -90, -100, 0},
        // the old rates count in class 4 each with its own rate, never the last row's
        {"old labels 22% and 7% in class 4", "N",
         {{Corrected("A", 1, 100, "22%", 22, 2), "zw"},
          {Corrected("B", 2, 50, "7%", 7, 1), "zw"}},
         0, 0, 0, -200, -29, 0, 0, -200, -229, 0},
        {"percentage return 10%: 10 at 5.00 -> 10 at 0.50 net 23%", "N",
         {{Corrected("A", 10, 5, "23%", 23, 2), "cz", -1, -1, 10}},
         0, -45, -10.35, 0, 0, 0, 0, -45, -55.35, 0},
        {"retail return of 3 at 12.30 gross 23%", "B",
         {{Corrected("A", 3, 12.30, "23%", 23, 2, "B"), "zw"}},
         0, -30, -6.90, 0, 0, 0, 0, -30, -36.90, 0},
        {"export line at 0%: price 200.00 -> 150.00 of 3", "N",
         {{Corrected("E", 3, 200, "0%", 0, 0), "", -1, 150}},
         -150, 0, 0, 0, 0, 0, 0, -150, -150, 0},
        {"a correction that raises and one that lowers cancel out", "N",
         {{Corrected("A", 1, 10, "23%", 23, 2), "", 2},
          {Corrected("B", 2, 10, "23%", 23, 2), "", 1}},
         0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    TSalesHeader h;
    h.ID = "K1";
    h.Typ = "KOR";
    for (const Case& c : cases) {
        QList<TSalesLine> lines;
        int pos = 0;
        for (const Pair& p : c.pairs) {
            TCorrectionPairInput in = PairInputFromLine(p.line, c.basis, p.mode, p.percent);
            if (p.newQty >= 0) in.shouldBe.il = p.newQty;
            if (p.newPrice >= 0) in.shouldBe.price = p.newPrice;
            lines << MakePairLines(h, in, c.basis, "PARA." + QString::number(pos), pos);
            ++pos;
        }
        const TSalesTotals t = ComputeSalesCorrectionTotals(lines, c.basis);
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(t.net[0], c.n0);
        EXPECT_DOUBLE_EQ(t.net[1], c.n1);
        EXPECT_DOUBLE_EQ(t.vat[1], c.v1);
        EXPECT_DOUBLE_EQ(t.net[2], c.n2);
        EXPECT_DOUBLE_EQ(t.vat[2], c.v2);
        EXPECT_DOUBLE_EQ(t.net[4], c.n4);
        EXPECT_DOUBLE_EQ(t.vat[4], c.v4);
        EXPECT_DOUBLE_EQ(t.NetTotal(), c.net);
        EXPECT_DOUBLE_EQ(t.GrossTotal(), c.gross);
        EXPECT_DOUBLE_EQ(t.costTotal, c.cost);
    }
}

TEST(CorrectionPairs, RowsOfAPair) {
    TSalesHeader h;
    h.ID = "K1";
    h.NrR = "FK/1/2024";
    h.Alias = "ACME";
    h.Dwy = "20240305";
    h.Wal = "HUF";
    h.Kurs = 4.31256;
    h.Przel = 100;
    TCorrectionPairInput in = PairInputFromLine(Corrected("A", 5, 10, "23%", 23, 2, "N", 6.004), "N", "zw");
    const QList<TSalesLine> rows = MakePairLines(h, in, "N", "PARA.1", 3);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(S(rows[0].Typ), "KSP");
    EXPECT_EQ(S(rows[1].Typ), "KSM");
    EXPECT_TRUE(rows[0].ID.startsWith("KSP.")) << S(rows[0].ID);
    EXPECT_TRUE(rows[1].ID.startsWith("KSM.")) << S(rows[1].ID);
    EXPECT_DOUBLE_EQ(rows[0].il, -5);
    EXPECT_DOUBLE_EQ(rows[1].il, 0);
    for (const TSalesLine& l : rows) {
        EXPECT_EQ(S(l.IDwz), "PARA.1");
        EXPECT_EQ(l.Poz, 3);
        EXPECT_EQ(S(l.IDf), "K1");
        EXPECT_EQ(S(l.NrR), "FK/1/2024");
        EXPECT_EQ(S(l.Mag), "1");
        EXPECT_EQ(S(l.Akt), "$");
        EXPECT_DOUBLE_EQ(l.Kurs, 4.3126);
        EXPECT_EQ(l.przel, 100);  // the units of the rate
        EXPECT_DOUBLE_EQ(l.Cz, 6.0);
        EXPECT_DOUBLE_EQ(l.CB, 12.30);
    }
}

// ---- on every engine -----------------------------------------------------------------------

class CorrectionDbTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"defs", "towary", "spec", "faktury", "uzytak"});
        if (HasFatalFailure()) return;
        test::ResetKontrolSession();
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        kontrol_->ComputerName = "KOMP1";
        test::TestUi().Reset();
        AddCard("A", 10);
        AddCard("B", 5);
        AddCard("S", 0, "U");
        header_.ID = "K.1";
        header_.Typ = "KOR";
        header_.NrR = "FK/1/2024";
        header_.Alias = "ACME";
        header_.Dwy = "20240305";
        header_.UZ = CurrentUserAlias;
        ASSERT_TRUE(WriteDraftHeader("faktury", header_, true, false)) << S(LastExecError);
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
    double Wart() {
        return QueryValue("SELECT Wart FROM " + Tab("faktury") + " WHERE ID = ?", {header_.ID})
            .toDouble();
    }
    double Issued(const QString& kod) {
        return QueryValue("SELECT RO FROM " + Tab("towary") + " WHERE Kod = ?", {kod}).toDouble();
    }
    QString AddPair(const QString& kod, double was, double shouldBe, const QString& tu = "T") {
        TSalesLine l = Corrected(kod, was, 10, "23%", 23, 2);
        l.TU = tu;
        TCorrectionPairInput in = PairInputFromLine(l, "N");
        in.shouldBe.il = shouldBe;
        const TPairResult r = AddSalesCorrectionPair(header_, in, "N");
        EXPECT_TRUE(r.ok) << S(r.message);
        return r.pairId;
    }
    TSalesHeader header_;
    std::unique_ptr<TFkontrol> kontrol_;
};

TEST_P(CorrectionDbTest, StockFollowsPairsThroughAddDeleteAndDiscard) {
    const QString ret = AddPair("A", 5, 0);     // full return: +5
    const QString down = AddPair("B", 3, 1);    // quantity down: +2
    const QString price = AddPair("B", 2, 2);   // price only: 0
    AddPair("S", 1, 0, "U");                    // a service moves nothing
    EXPECT_DOUBLE_EQ(Stan("A"), 15);
    EXPECT_DOUBLE_EQ(Issued("A"), -5);
    EXPECT_DOUBLE_EQ(Stan("B"), 7);
    EXPECT_DOUBLE_EQ(Stan("S"), 0);

    QList<TSalesLine> lines;
    ASSERT_TRUE(LoadSalesCorrectionLines(header_.ID, lines)) << S(LastExecError);
    ASSERT_EQ(lines.size(), 8);
    QList<int> positions;
    for (int i = 0; i < lines.size(); i += 2) {
        EXPECT_EQ(S(lines[i].Typ), "KSP");
        EXPECT_EQ(S(lines[i + 1].Typ), "KSM");
        EXPECT_EQ(S(lines[i].IDwz), S(lines[i + 1].IDwz));
        EXPECT_EQ(lines[i].Poz, lines[i + 1].Poz);
        positions << lines[i].Poz;
    }
    std::sort(positions.begin(), positions.end());
    EXPECT_EQ(positions, (QList<int>{0, 1, 2, 3}));

    // deleting gives the pair's stock back at once and closes the gap in the positions
    // A -61.50, B -24.60, the service -12.30
    EXPECT_NEAR(Wart(), -98.40, 1e-9);
    ASSERT_TRUE(DeleteSalesCorrectionPair(header_.ID, ret).ok);
    EXPECT_NEAR(Wart(), -36.90, 1e-9);
    EXPECT_DOUBLE_EQ(Stan("A"), 10);
    EXPECT_DOUBLE_EQ(Issued("A"), 0);
    ASSERT_TRUE(LoadSalesCorrectionLines(header_.ID, lines));
    ASSERT_EQ(lines.size(), 6);
    positions.clear();
    for (const TSalesLine& l : lines) positions << l.Poz;
    std::sort(positions.begin(), positions.end());
    EXPECT_EQ(positions, (QList<int>{0, 0, 1, 1, 2, 2}));

    // a pair without its "should be" row is refused before anything changes
    ASSERT_EQ(ExecSql("DELETE FROM " + Tab("spec") + " WHERE IDwz = ? AND Typ = 'KSM'", {price}), 1);
    const TPairResult half = DeleteSalesCorrectionPair(header_.ID, price);
    EXPECT_FALSE(half.ok);
    EXPECT_EQ(S(half.message), S(PartnerNotFoundText));
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("spec") + " WHERE IDwz = ?", {price}).toInt(), 1);
    EXPECT_DOUBLE_EQ(Stan("B"), 7);
    ASSERT_TRUE(DeleteSalesCorrectionPair(header_.ID, down).ok);
    EXPECT_DOUBLE_EQ(Stan("B"), 5);

    // discarding the draft reverses the remaining rows by the correction rule
    const DraftDiscard d = kontrol_->DiscardUnsavedDocuments(false, "faktury");
    (void)d;
    EXPECT_DOUBLE_EQ(Stan("A"), 10);
    // the left-over "was" row of the price pair takes back the 2 it had returned
    EXPECT_DOUBLE_EQ(Stan("B"), 3);
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("spec")).toInt(), 0);
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("faktury")).toInt(), 0);
}

TEST_P(CorrectionDbTest, AddAndDeleteAreAtomicAtEveryStatement) {
    TCorrectionPairInput in = PairInputFromLine(Corrected("A", 4, 10, "23%", 23, 2), "N", "zw");
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const TPairResult r = AddSalesCorrectionPair(header_, in, "N");
            return test::SaveOutcome{r.ok, r.message};
        },
        {"spec", "towary", "faktury"});
    EXPECT_DOUBLE_EQ(Stan("A"), 14);
    EXPECT_NEAR(Wart(), -49.20, 1e-9);
    QList<TSalesLine> lines;
    ASSERT_TRUE(LoadSalesCorrectionLines(header_.ID, lines));
    ASSERT_EQ(lines.size(), 2);
    const QString pair = lines[0].IDwz;
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const TPairResult r = DeleteSalesCorrectionPair(header_.ID, pair);
            return test::SaveOutcome{r.ok, r.message};
        },
        {"spec", "towary", "faktury"});
    EXPECT_DOUBLE_EQ(Stan("A"), 10);
    EXPECT_DOUBLE_EQ(Wart(), 0);
}

// The pairs read back by their columns' places are the rows SELECT * gives by name, every field,
// in the pairs' order; a row written beside them with every field of a line set reads back
// whole. A unit longer than its column is refused as InsertRow refuses it, nothing written.
TEST_P(CorrectionDbTest, PairRowsReadBackWholeAndInOrder) {
    AddPair("B", 3, 1);
    AddPair("A", 5, 0);
    TSalesLine odd = Corrected("A", 1.125, 10.5, "8%", 8, 1);
    odd.ID = "K.1.ODD";
    odd.IDf = header_.ID;
    odd.IDwz = "PARA.ZZ";
    odd.IDpar = "P.1";
    odd.NrR = "FK/1/2024";
    odd.Poz = 7;
    odd.Typ = "KSM";
    odd.PR = "P";
    odd.TU = "M";
    odd.Alias = "ACME";
    odd.Data = "20240305";
    odd.Mag = "2";
    odd.NB = "B";
    odd.PrRab = 2.5;
    odd.Cena = 11.25;
    odd.Cz = 7.75;
    odd.PKW = "10.11";
    odd.Kat = "K-1";
    odd.Gr = "G";
    odd.Waga = 0.375;
    odd.Op1 = "op1";
    odd.LOK = 3;
    odd.sn = "SN1";
    odd.dwaz = "20250101";
    odd.Wal = "EUR";
    odd.Kurs = 4.3215;
    odd.przel = 100;
    odd.KA = "1";
    odd.Wa1 = "w1";
    odd.Op2 = "op2";
    odd.Wa2 = "w2";
    odd.Akt = "$";
    odd.Wers = 2;
    odd.IDzr = "Z.1";
    odd.ilzr = 0.5;
    ASSERT_EQ(InsertRow("spec", SalesLineRow(odd)), 1) << S(LastExecError);
    QList<TSalesLine> read;
    ASSERT_TRUE(LoadSalesCorrectionLines(header_.ID, read)) << S(LastExecError);
    TDataSet ds;
    ASSERT_TRUE(OpenQuery(ds,
                          "SELECT * FROM " + Tab("spec") +
                              " WHERE IDf = ? AND Anul <> 'T' ORDER BY IDwz, Typ DESC",
                          {header_.ID}));
    QList<TSalesLine> byName;
    for (; !ds.Eof(); ds.Next()) byName << SalesLineFromRow(ds);
    ASSERT_EQ(read.size(), 5);
    ASSERT_EQ(byName.size(), read.size());
    for (int i = 0; i < read.size(); ++i) {
        const Row a = SalesLineRow(read[i]), b = SalesLineRow(byName[i]);
        for (int c = 0; c < a.size(); ++c)
            EXPECT_EQ(S(a[c].second.toString()), S(b[c].second.toString())) << i << " " << S(a[c].first);
    }
    EXPECT_EQ(S(read.last().ID), "K.1.ODD");

    TCorrectionPairInput in = PairInputFromLine(Corrected("A", 1, 10, "23%", 23, 2), "N", "zw");
    in.shouldBe.JM = in.was.JM = QString(30, QChar('x'));
    const TPairResult refused = AddSalesCorrectionPair(header_, in, "N");
    EXPECT_FALSE(refused.ok);
    TSalesLine tooLong = MakePairLines(header_, in, "N", "PARA.X", 0).first();
    EXPECT_EQ(InsertRow("spec", SalesLineRow(tooLong)), 0);
    EXPECT_EQ(S(refused.message), S(LastExecError));
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("spec") + " WHERE IDf = ?", {header_.ID})
                  .toInt(),
              5);
}

// A pair added after the rows its caller has of the correction hands on every row as a read of
// them gives it, whole and in order, and writes the sums of them all, whether it takes the rows
// given as they stand or reads them: none yet, the rows the last write left, rows whose last pair
// sorts after the new one, rows a rollback since may have taken back, another correction's rows,
// two pairs at once. Broken at every statement, with the rows as stored given, it leaves the
// tables as they were and, once through, hands on the rows as stored.
TEST_P(CorrectionDbTest, PairAddedAfterTheRowsItsCallerHasHandsOnEveryRowAsStored) {
    const auto read = [&] {
        QList<TSalesLine> lines;
        EXPECT_TRUE(LoadSalesCorrectionLines(header_.ID, lines)) << S(LastExecError);
        return lines;
    };
    const auto expectStored = [&](const QList<TSalesLine>& handed) {
        const QList<TSalesLine> stored = read();
        ASSERT_EQ(handed.size(), stored.size());
        for (int i = 0; i < stored.size(); ++i) {
            const Row a = SalesLineRow(handed[i]), b = SalesLineRow(stored[i]);
            for (int c = 0; c < a.size(); ++c)
                EXPECT_EQ(S(a[c].second.toString()), S(b[c].second.toString()))
                    << i << " " << S(a[c].first);
        }
        TSalesHeader sums;
        ApplySalesCorrectionTotals(ComputeSalesCorrectionTotals(stored, "N"), sums);
        EXPECT_NEAR(Wart(), sums.Wart, 1e-9);
    };
    const auto pair = [](const char* kod, double il) {
        return PairInputFromLine(Corrected(kod, il, 10, "23%", 23, 2), "N", "zw");
    };
    QList<TSalesLine> last;  // the rows the last write handed on
    // the rows stored but for their last pair (of PARA.ZZ, once written), which a pair made now
    // sorts after
    const auto stale = [&] { return read().mid(0, read().size() - 2); };
    struct Case {
        const char* what;
        std::function<TStoredPairRows()> rows;
        QList<TCorrectionPairInput> inputs;
    };
    const QList<Case> cases{
        {"none yet", [&] { return TStoredPairRows{header_.ID, {}, RollbacksSoFar()}; },
         {pair("A", 1)}},
        {"the rows the last write left",
         [&] { return TStoredPairRows{header_.ID, last, RollbacksSoFar()}; }, {pair("B", 2)}},
        {"the last pair sorting after the new one",
         [&] {
             // a pair of an identifier later than any made now, written beside them
             for (const TSalesLine& l : MakePairLines(header_, pair("B", 1), "N", "PARA.ZZ", 2))
                 EXPECT_EQ(InsertRow("spec", SalesLineRow(l)), 1) << S(LastExecError);
             return TStoredPairRows{header_.ID, read(), RollbacksSoFar()};
         },
         {pair("A", 2)}},
        {"rows a rollback since may have taken back",
         [&] {
             TStoredPairRows rows{header_.ID, stale(), RollbacksSoFar()};
             Transaction tx;
             tx.Rollback();
             return rows;
         },
         {pair("B", 1)}},
        {"another correction's rows",
         [&] { return TStoredPairRows{"K.2", stale(), RollbacksSoFar()}; }, {pair("A", 1)}},
        {"two pairs at once",
         [&] { return TStoredPairRows{header_.ID, stale(), RollbacksSoFar()}; },
         {pair("A", 1), pair("B", 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TStoredPairRows rows = c.rows();
        const TPairResult r = AddSalesCorrectionPairs(header_, c.inputs, "N", 0, nullptr, &rows);
        ASSERT_TRUE(r.ok) << S(r.message);
        expectStored(r.lines);
        last = r.lines;
    }
    TStoredPairRows rows;
    TPairResult r;
    test::ExpectAtomicAtEveryStatement(
        [&] {
            rows = {header_.ID, read(), RollbacksSoFar()};
            test::ArmFaultsHere();
            r = AddSalesCorrectionPair(header_, pair("A", 1), "N", 0, nullptr, &rows);
            test::DisarmFaultsHere();
            return test::SaveOutcome{r.ok, r.message};
        },
        {"spec", "towary", "faktury"}, true);
    ASSERT_TRUE(r.ok) << S(r.message);
    EXPECT_EQ(r.lines.size(), rows.lines.size() + 2);
    expectStored(r.lines);
}

// Several pairs of the same goods in one write move each card by every row, as pairs written one
// by one do: the counters, the last issue's date (a price-only pair's rows date it too), a service
// and a code without a card left as they are, the pair of the latter written all the same; a card
// that only rows of no quantity reach is marked changed all the same.
TEST_P(CorrectionDbTest, PairsOfOneGoodsInOneWriteMoveItsCardByEveryRow) {
    AddCard("C", 4);
    struct Case {
        const char* kod;
        double was, shouldBe;
        const char* tu;
    };
    const Case cases[] = {{"A", 5, 0, "T"}, {"B", 3, 3, "T"}, {"A", 2, 1, "T"},
                          {"X", 1, 0, "T"}, {"S", 1, 0, "U"}, {"B", 1, 0, "T"},
                          {"C", 0, 0, "T"}};
    QList<TCorrectionPairInput> inputs;
    for (const Case& c : cases) {
        TSalesLine l = Corrected(c.kod, c.was, 10, "23%", 23, 2);
        l.TU = c.tu;
        TCorrectionPairInput in = PairInputFromLine(l, "N");
        in.shouldBe.il = c.shouldBe;
        inputs << in;
    }
    const TPairResult r = AddSalesCorrectionPairs(header_, inputs, "N");
    ASSERT_TRUE(r.ok) << S(r.message);
    EXPECT_EQ(r.lines.size(), 14);
    const struct {
        const char* kod;
        double stan, issued;
        bool dated;
    } cards[] = {{"A", 16, -6, true}, {"B", 6, -1, true}, {"S", 0, 0, false}, {"C", 4, 0, false}};
    for (const auto& c : cards) {
        EXPECT_DOUBLE_EQ(Stan(c.kod), c.stan) << c.kod;
        EXPECT_DOUBLE_EQ(Issued(c.kod), c.issued) << c.kod;
        EXPECT_EQ(S(QueryValue("SELECT OstR FROM " + Tab("towary") + " WHERE Kod = ?", {c.kod})
                        .toString()),
                  c.dated ? S(TodayText()) : std::string())
            << c.kod;
    }
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("towary") + " WHERE Akt = 'T'").toInt(), 3);
}

INSTANTIATE_TEST_SUITE_P(Engines, CorrectionDbTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
