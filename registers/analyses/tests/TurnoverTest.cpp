// The turnover of the lines on every engine: the filters and the whole range, the sums checked by
// hand, profitability and profit, the export read back, and each correction of a line in one
// transaction with its stock, broken at every statement.
#include <QTemporaryDir>

#include "core/Spreadsheet.h"
#include "core/Values.h"
#include "core/forms/SqlRowModel.h"
#include "core/tests/SaveFaults.h"
#include "registers/analyses/Turnover.h"
#include "registers/analyses/tests/AnalysisFixture.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

class TurnoverTest : public test::AnalysisTest {
  protected:
    static TTurnoverFilter March() {
        TTurnoverFilter f;
        f.from = test::kMarch1;
        f.to = test::kMarch31;
        return f;
    }
    static QStringList Ids(const TTurnoverFilter& f, int sort = 0) {
        QVariantList p;
        TDataSet ds;
        QStringList ids;
        EXPECT_TRUE(OpenQuery(ds, TurnoverSelect(f, sort, p), p)) << S(LastExecError);
        for (; !ds.Eof(); ds.Next()) ids << ds.Str("ID");
        return ids;
    }
};

TEST_P(TurnoverTest, FiltersListTheLinesOfEachKindAndTheWholeRange) {
    // March, without pro-forma and internal invoices, newest first then by code.
    EXPECT_EQ(Ids(March()), (QStringList{"L2", "L6", "L3", "L1", "L4"}));
    TTurnoverFilter all = March();
    all.withoutProforma = false;
    EXPECT_TRUE(Ids(all).contains("L5"));
    TTurnoverFilter whole = March();
    whole.wholeRange = true;  // "Od początku": the line of 1999 too, never the cancelled one
    EXPECT_EQ(Ids(whole).size(), 7);
    EXPECT_TRUE(Ids(whole).contains("L7"));
    EXPECT_FALSE(Ids(whole).contains("L8"));

    struct Case {
        const char* name;
        std::function<void(TTurnoverFilter&)> set;
        QStringList ids;
    };
    const Case cases[] = {
        {"client", [](auto& f) { f.alias = "NOWAK"; }, {"L6", "L3"}},
        {"code", [](auto& f) { f.code = "A1"; }, {"L3", "L1", "L4"}},
        {"client group", [](auto& f) { f.byClientGroup = true; f.clientGroup = "HURT"; }, {"L2", "L1"}},
        {"clients without group", [](auto& f) { f.byClientGroup = true; }, {"L6", "L3"}},
        {"goods group", [](auto& f) { f.byGoodsGroup = true; f.goodsGroup = "GA"; }, {"L3", "L1", "L4"}},
        {"name part, any case", [](auto& f) { f.name = "towar b"; }, {"L2"}},
        {"agent", [](auto& f) { f.agent = "AG1"; }, {"L2", "L1"}},
        {"warehouse", [](auto& f) { f.warehouse = "2"; }, {}},
        {"goods", [](auto& f) { f.goodsKind = "Towary"; }, {"L2", "L3", "L1", "L4"}},
        {"services", [](auto& f) { f.goodsKind = "Usługi"; }, {"L6"}},
        {"receipts", [](auto& f) { f.docKind = "->Przychodowe"; }, {"L4"}},
        {"issues", [](auto& f) { f.docKind = "<-Rozchodowe"; }, {"L2", "L6", "L3", "L1"}},
        {"kind", [](auto& f) { f.docKind = "PAR"; }, {"L3"}},
        {"register", [](auto& f) { f.registerSymbol = "PA"; }, {"L3"}},
        {"last day only", [](auto& f) { f.from = f.to; }, {"L2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTurnoverFilter f = March();
        c.set(f);
        EXPECT_EQ(Ids(f), c.ids);
    }
    // The orders of the sort list: by number, by client.
    EXPECT_EQ(Ids(March(), 1), (QStringList{"L1", "L2", "L6", "L3", "L4"}));
    EXPECT_EQ(Ids(March(), 4).first(), "L4");
}

// The agent's lines are those of the plain statement (the lines whose document is among those of
// the agent's clients), in the same order, counted and summed alike: for an agent of several
// lines, of one, of none, over the whole range, and with the client's alias on two cards.
TEST_P(TurnoverTest, AgentsLinesAreThoseOfThePlainStatement) {
    Client("K9", "KOWAL", "Jan Kowalski (druga karta)", "", "111");  // the alias twice, AG1 on both
    struct Case {
        const char* name;
        std::function<void(TTurnoverFilter&)> set;
        int lines;
    };
    const Case cases[] = {
        {"several", [](auto& f) { f.agent = "AG1"; }, 2},
        {"whole range", [](auto& f) { f.agent = "AG1"; f.wholeRange = true; }, 2},
        {"one", [](auto& f) { f.agent = "AG1"; f.from = f.to; }, 1},
        {"with pro-forma", [](auto& f) { f.agent = "AG1"; f.wholeRange = true; f.withoutProforma = false; }, 3},
        {"agent of nobody", [](auto& f) { f.agent = "AG9"; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTurnoverFilter f = March();
        c.set(f);
        TTurnoverFilter rest = f;
        rest.agent.clear();
        const QString plainIn = " AND IDf IN (SELECT ID FROM " + Tab("faktury") +
                                " WHERE Anul <> 'T' AND Alias IN (SELECT Alias FROM " + Tab("klienci") +
                                " WHERE Anul <> 'T' AND OW = ?))";
        for (int sort = 0; sort < 5; ++sort) {
            SCOPED_TRACE(sort);
            QVariantList p, plainP;
            const QString sql = TurnoverSelect(f, sort, p);
            QString plain = TurnoverSelect(rest, sort, plainP);
            const qsizetype order = plain.lastIndexOf(" ORDER BY ");
            plain.insert(order, plainIn);
            plainP << f.agent;
            const TSqlRows rows = Rows({sql, p});
            EXPECT_EQ(rows, Rows({plain, plainP}));
            EXPECT_EQ(rows.size(), c.lines);
        }
        const TSqlJob count = TurnoverCountJob(f);
        ASSERT_EQ(Rows(count).size(), 1);
        EXPECT_EQ(Rows(count)[0].value(0).toInt(), c.lines);
        const TSqlRows sums = Rows(TurnoverSumsJob(f));
        ASSERT_EQ(sums.size(), 1);
        EXPECT_EQ(sums[0].value(4).toInt(), c.lines);
    }
}

TEST_P(TurnoverTest, SumsRoundEachLineAsTheGridShowsIt) {
    // Halves of a grosz and of a thousandth, negative quantities (returns), a zero price.
    struct L {
        double il, cn, cb, cz;
    };
    const L lines[] = {{3, 0.333, 0.41, 0.335},  {-2.5, 1.005, 1.235, 0.125},
                       {0.0005, 10, 12.3, 1},    {-1, 0.005, 0.015, 0.045},
                       {1.2345, 2.675, 3.29, 0}, {7, 0, 0, 0}};
    int n = 0;
    for (const L& l : lines)
        AddLine({.id = "R" + QString::number(++n), .idf = "F1", .typ = "VAT", .pr = "R",
                 .kod = "A1", .mag = "1", .date = "20240615", .alias = "KOWAL", .nrr = "FV/1/2024",
                 .il = l.il, .cn = l.cn, .cb = l.cb, .cz = l.cz});
    TTurnoverFilter june;
    june.from = june.to = QDate(2024, 6, 15);
    // What the grid shows of each line as stored, summed.
    double q = 0, z = 0, net = 0, gross = 0;
    TDataSet ds;
    QVariantList p;
    ASSERT_TRUE(OpenQuery(ds, TurnoverSelect(june, 0, p), p)) << S(LastExecError);
    for (; !ds.Eof(); ds.Next()) {
        const double il = VariantRound3(ds.Field("il"));
        q += il;
        z += VariantRoundPurchase(il * VariantRoundPurchase(ds.Field("Cz")));
        net += VariantRoundSale(il * VariantRoundSale(ds.Field("CN")));
        gross += VariantRoundSale(il * VariantRoundSale(ds.Field("CB")));
    }
    const TTurnoverSums s = TurnoverSumsFrom(Rows(TurnoverSumsJob(june)), true);
    EXPECT_NEAR(s.quantity, q, 1e-9);
    EXPECT_NEAR(s.purchase, z, 1e-9);
    EXPECT_NEAR(s.net, net, 1e-9);
    EXPECT_NEAR(s.gross, gross, 1e-9);
    EXPECT_EQ(Rows(TurnoverCountJob(june)).value(0).value(0).toInt(), 6);
}

TEST_P(TurnoverTest, SumsProfitabilityAndProfitAsComputedByHand) {
    // quantity 2+1+1+10+1; purchase 120+50+30+300+300; net 200+100+50+300+100;
    // gross 246+123+61.5+369+100.
    const TSqlRows rows = Rows(TurnoverSumsJob(March()));
    const TTurnoverSums s = TurnoverSumsFrom(rows, true);
    EXPECT_DOUBLE_EQ(s.quantity, 15);
    EXPECT_DOUBLE_EQ(s.purchase, 800);
    EXPECT_DOUBLE_EQ(s.net, 750);
    EXPECT_DOUBLE_EQ(s.gross, 899.5);
    EXPECT_DOUBLE_EQ(TurnoverSumsFrom(rows, false).purchase, 0);  // without the purchase right

    TSqlRowModel model;
    QVariantList p;
    ASSERT_TRUE(model.SetQuery(TurnoverSelect(March(), 0, p), p)) << S(LastExecError);
    QHash<QString, std::pair<QString, QString>> shown;
    for (int r = 0; r < model.rowCount(); ++r)
        shown[model.Id(r)] = {TurnoverProfitability(model.Row(r)), TurnoverProfit(model.Row(r))};
    // Markup on cost: (200 - 120) / 120; a zero rate counts as 1; the euro line's sales value is
    // converted (400 against 300), its profit is not (100 - 300); a receipt shows neither.
    EXPECT_EQ(S(shown["L1"].first), S(FormatGrouped1(66.6667) + "%"));
    EXPECT_EQ(S(shown["L1"].second), S(FormatSalePrice(80)));
    EXPECT_EQ(S(shown["L2"].first), S(FormatGrouped1(100) + "%"));
    EXPECT_EQ(S(shown["L6"].first), S(FormatGrouped1(33.3333) + "%"));
    EXPECT_EQ(S(shown["L6"].second), S(FormatSalePrice(-200)));
    EXPECT_EQ(S(shown["L4"].first), "");
    EXPECT_EQ(S(shown["L4"].second), "");
}

TEST_P(TurnoverTest, ExportIsWrittenInOnePassAndReadsBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Obroty.xlsx");
    QString error;
    ASSERT_TRUE(WriteTurnoverExport(March(), path, true, &error)) << S(error);
    const SpreadsheetData data = ReadXlsx(path);
    ASSERT_TRUE(data.ok()) << S(data.error);
    const SheetTable& t = data.sheets.first();
    ASSERT_EQ(t.RowCount(), 6);
    EXPECT_EQ(t.rows[0], TurnoverExportHeader());
    // The first line (L2, 31 March): the code as text with its blank, numbers as numbers.
    EXPECT_EQ(S(t.Cell(1, 2)), " B2");
    EXPECT_EQ(S(t.Cell(1, 6)), "1");
    EXPECT_EQ(S(t.Cell(1, 7)), "100");
    EXPECT_EQ(S(t.Cell(1, 11)), "50");  // profit (100 - 50) x 1
    EXPECT_EQ(S(t.Cell(1, 13)), "50");
    // Without the purchase right the four cost columns stay empty.
    ASSERT_TRUE(WriteTurnoverExport(March(), path, false, &error)) << S(error);
    const SheetTable u = ReadXlsx(path).sheets.first();
    for (int c : {10, 11, 12, 13}) EXPECT_EQ(S(u.Cell(1, c)), "") << c;
}

TEST_P(TurnoverTest, CodeAndWarehouseChangesMoveTheLinesStockInOneTransaction) {
    // L1 took 2 of A1 from warehouse 1: a new code puts them back there and takes them from B2.
    test::ExpectAtomicAtEveryStatement(
        [] {
            const TLineCorrection r = ChangeLineCode("L1", "B2");
            return test::SaveOutcome{r.ok, r.message};
        },
        {"spec", "towary"});
    EXPECT_EQ(S(LineValue("L1", "Kod").toString()), "B2");
    EXPECT_EQ(S(LineValue("L1", "Akt").toString()), "T");
    EXPECT_DOUBLE_EQ(CardValue("T.A1.1", "STAN"), 12);
    EXPECT_DOUBLE_EQ(CardValue("T.B2.1", "STAN"), 3);
    // Another warehouse: the stock goes with the line.
    test::ExpectAtomicAtEveryStatement(
        [] {
            const TLineCorrection r = ChangeLineWarehouse("L3", "2");
            return test::SaveOutcome{r.ok, r.message};
        },
        {"spec", "towary"});
    EXPECT_DOUBLE_EQ(CardValue("T.A1.1", "STAN"), 13);
    EXPECT_DOUBLE_EQ(CardValue("T.A1.2", "STAN"), -1);
    EXPECT_EQ(S(LineValue("L3", "Mag").toString()), "2");
    // A service line moves no stock; a missing line is refused.
    EXPECT_TRUE(ChangeLineCode("L6", "USL2").ok);
    EXPECT_FALSE(ChangeLineCode("NONE", "A1").ok);
    EXPECT_FALSE(ChangeLineCode("L6", "  ").ok);
}

TEST_P(TurnoverTest, CostChangeNeedsThePurchaseRightAndTakesCommaOrPoint) {
    for (const char* typed : {"12,5", "12.5", "12`5"}) {
        SCOPED_TRACE(typed);
        const TLineCorrection r = ChangeLineCost("L1", typed);
        ASSERT_TRUE(r.ok) << S(r.message);
        EXPECT_DOUBLE_EQ(LineValue("L1", "Cz").toDouble(), 12.5);
        EXPECT_EQ(S(LineValue("L1", "Akt").toString()), "T");
    }
    EXPECT_FALSE(ChangeLineCost("L1", "abc").ok);
    RightC1 = "N";
    EXPECT_FALSE(ChangeLineCost("L1", "99").ok);
    EXPECT_DOUBLE_EQ(LineValue("L1", "Cz").toDouble(), 12.5);
}

TEST_P(TurnoverTest, CodeRenameNeedsK3ShowsWhatChangesAndIsOneTransaction) {
    ASSERT_EQ(InsertRow("cenniki", {{"ID", "C1"}, {"Kod", "A1"}, {"Anul", "N"}, {"Wers", 0}}), 1);
    ASSERT_EQ(InsertRow("zamsy", {{"ID", "ZS1"}, {"Kod", "A1"}, {"Anul", "N"}, {"Wers", 0}}), 1);
    const TCodeUse use = CodeUse("A1");
    EXPECT_EQ(use.lines, 5);  // L1, L3, L4, L5 and the cancelled L8
    EXPECT_EQ(use.prices, 1);
    EXPECT_EQ(use.customerOrders, 1);
    EXPECT_EQ(use.supplierOrders, 0);
    EXPECT_TRUE(CodeRenameQuestion("A1", "A9", use).contains("pozycje dokumentów 5"));
    RightK3 = "N";
    EXPECT_FALSE(ReplaceCodeEverywhere("A1", "A9").ok);
    EXPECT_EQ(CodeUse("A1").lines, 5);
    RightK3 = "T";
    test::ExpectAtomicAtEveryStatement(
        [] {
            const TLineCorrection r = ReplaceCodeEverywhere("A1", "A9");
            return test::SaveOutcome{r.ok, r.message};
        },
        {"spec", "cenniki", "zamsy", "zamzy"});
    EXPECT_EQ(CodeUse("A9").lines, 5);
    EXPECT_EQ(CodeUse("A1").prices, 0);
    // The goods cards keep their codes.
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("towary") + " WHERE Kod = 'A1'").toInt(), 2);
}

TEST_P(TurnoverTest, DeletionGivesTheStockBackWritesTheJournalAndKeepsExchangedLines) {
    test::ExpectAtomicAtEveryStatement(
        [] {
            const TLineCorrection r = DeleteTurnoverLine("L1");
            return test::SaveOutcome{r.ok, r.message};
        },
        {"spec", "towary", "dziennik"});
    EXPECT_FALSE(LineValue("L1", "ID").isValid());
    EXPECT_DOUBLE_EQ(CardValue("T.A1.1", "STAN"), 12);
    EXPECT_DOUBLE_EQ(CardValue("T.A1.1", "RO"), -2);
    TDataSet journal;
    ASSERT_TRUE(OpenQuery(journal, "SELECT Typ, Oper, Opis FROM " + Tab("dziennik")));
    EXPECT_EQ(S(journal.Str("Typ") + "/" + journal.Str("Oper") + "/" + journal.Str("Opis")),
              "DOW/U/FV/1/2024");
    // A receipt takes its quantity back off the card; an exchanged line stays cancelled.
    ASSERT_EQ(UpdateRowById("spec", {{"Wers", 3}}, "L4"), 1);
    ASSERT_TRUE(DeleteTurnoverLine("L4").ok);
    EXPECT_DOUBLE_EQ(CardValue("T.A1.1", "STAN"), 2);
    EXPECT_DOUBLE_EQ(CardValue("T.A1.1", "PZ"), -10);
    EXPECT_EQ(S(LineValue("L4", "Anul").toString()), "T");
    // A pro-forma line moved no stock and gives none back.
    ASSERT_TRUE(DeleteTurnoverLine("L5").ok);
    EXPECT_DOUBLE_EQ(CardValue("T.A1.1", "STAN"), 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, TurnoverTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
