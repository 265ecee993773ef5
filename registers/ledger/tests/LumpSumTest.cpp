// The lump-sum sales register on every engine: which documents a month or a day lists, the split
// over the five rates by one basic rate or by the goods' own rates as hand-computed cases, the
// totals row, and the daily summary's groups of receipts and other documents.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include "core/Globals.h"
#include "core/Ini.h"
#include "core/Settings.h"
#include "core/Texts.h"
#include "core/Values.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "printing/preview/TFPreview.h"
#include "printing/preview/tests/PreviewTestKit.h"
#include "registers/ledger/LumpSum.h"
#include "registers/ledger/TFRejRycz.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

// Each test fills faktury, spec and towary through Doc, Line and Goods, then compares the loaded
// register or the window with figures worked out by hand. The five rate columns of a row are
// reached by index 0 to 4; the expectations tie index 0 to 20 %, 2 to 8.5 % and 4 to 3 %.
class LumpSumTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Leaving the base SetUp, by a skip or a failed assertion, does not leave this one.
        // Without the check the tables would be created for an engine that the base class has just
        // ruled out.
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"defs", "faktury", "spec", "towary"});
        // An ASSERT inside a helper returns from the helper alone, so its failure has to be asked
        // for here.
        if (HasFatalFailure()) return;
        TestUi().Reset();
        // The rate choice of an earlier test's window is not this test's.
        LMDIni().DeleteKey("PARAM", "RYCZSV");
        LMDIni().DeleteKey("PARAM", "RYCZIS");
    }
    void TearDown() override {
        Settings().Clear();
        EngineTest::TearDown();
    }
    // Inserts one document. The dates are yyyymmdd text, n fills N0 to N4, and wart is the amount
    // that counts when the filter's net is off. rejPar takes the ID of the receipt an invoice
    // belongs to; it is a QVariant so that a test can also store a null. A failed insert ends this
    // helper but not the calling test.
    void Doc(const QString& id, const QString& typ, const QString& dwy, const QString& dsp, int nr,
             std::array<double, 5> n, double wart, const QVariant& rejPar = QString(""), const QString& anul = "N") {
        ASSERT_EQ(InsertRow("faktury", {{"ID", id}, {"Typ", typ}, {"DWy", dwy}, {"DSp", dsp}, {"Rej", QString("FV")},
                                        {"Nr", nr}, {"NrR", id}, {"N0", n[0]}, {"N1", n[1]}, {"N2", n[2]},
                                        {"N3", n[3]}, {"N4", n[4]}, {"Wart", wart}, {"RejPAR", rejPar},
                                        {"Anul", anul}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    // idf is the ID given to Doc, and kod is matched with the code given to Goods. The split by
    // goods works from il × cn, so a document's lines need not add up to its own n: A has 150 in
    // its columns but 99.99 in its lines.
    void Line(const QString& id, const QString& idf, const QString& kod, double il, double cn, double cb) {
        ASSERT_EQ(InsertRow("spec", {{"ID", id}, {"IDf", idf}, {"Kod", kod}, {"il", il}, {"CN", cn},
                                     {"CB", cb}, {"Anul", QString("N")}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    // nry is the rate as text. It may be one that the register has no column for, which sends the
    // goods to the basic rate.
    void Goods(const QString& id, const QString& kod, const QString& nry, const QString& mag = "1") {
        ASSERT_EQ(InsertRow("towary", {{"ID", id}, {"Kod", kod}, {"MAG", mag}, {"NRy", nry},
                                       {"Anul", QString("N")}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    // The tenth stands for the whole month: documents of the 1st and the 31st are expected too.
    // net keeps its default here, and a test that wants gross amounts switches it off itself.
    static TLumpSumFilter Month(const QString& rate, bool byGoods = false) {
        TLumpSumFilter f;
        f.date = QDate(2024, 3, 10);
        f.basicRate = rate;
        f.byGoods = byGoods;
        return f;
    }
};

// Six documents are stored and three count. A is expected in March with a DSp of 29 February, so
// it is DWy that places it in the month.
TEST_P(LumpSumTest, OneRateAndRatesByGoodsAsHandComputed) {
    Doc("A", "VAT", "20240301", "20240229", 1, {100, 0, 50, 0, 0}, 184.5);
    Doc("B", "VAT", "20240331", "20240331", 2, {300, 0, 0, 0, 0}, 369);   // the month's last day
    Doc("C", "KOR", "20240315", "20240315", 3, {-40, 0, 0, 0, 0}, -49.2);
    Doc("D", "VAT", "20240401", "20240401", 4, {999, 0, 0, 0, 0}, 999);   // April
    Doc("E", "PRO", "20240305", "20240305", 5, {77, 0, 0, 0, 0}, 77);     // pro-forma
    Doc("F", "VAT", "20240305", "20240305", 6, {88, 0, 0, 0, 0}, 88, QString(), "T");  // cancelled
    Goods("T.1", "ZBOZE", "3");
    Goods("T.2", "ZBOZE", "20", "2");  // a second warehouse's card: the first counts
    Goods("T.3", "ODD", "12");    // no rate of the five: the basic rate
    Line("L1", "B", "ZBOZE", 2, 100, 123);
    // No card carries the code NONE, so this line has no goods rate at all, unlike ODD, whose card
    // has a rate outside the five.
    Line("L2", "B", "NONE", 1, 100, 123);
    Line("L3", "C", "ZBOZE", -1, 40, 49.2);
    Line("L4", "A", "ODD", 3, 33.333, 41);
    ASSERT_TRUE(NormaliseReceiptLinks());

    auto one = LoadLumpSumRegister(Month("8.5"));
    ASSERT_TRUE(one) << S(LastExecError);
    ASSERT_EQ(one->rows.size(), 3);
    EXPECT_EQ(S(one->rows[0].id), "A");  // listed by the sale date
    // 100 from N0 and 50 from N2 meet in one column, because with a single basic rate the
    // document's own split does not matter. The tax is 150 × 8.5 % = 12.75.
    EXPECT_DOUBLE_EQ(*one->rows[0].rates[2], 150);
    EXPECT_DOUBLE_EQ(one->rows[0].total, 150);
    EXPECT_DOUBLE_EQ(RoundTo(2, one->rows[0].tax), 12.75);
    // A column that got nothing is an empty optional, not a zero; the window and the summaries
    // rely on the difference.
    EXPECT_FALSE(one->rows[0].rates[0]);
    EXPECT_DOUBLE_EQ(*one->rows[1].rates[2], -40);  // a negative amount stands in its column
    // 150 − 40 + 300 = 410, and 410 × 8.5 % = 34.85.
    EXPECT_DOUBLE_EQ(*one->rateTotals[2], 410);
    EXPECT_DOUBLE_EQ(one->total, 410);
    EXPECT_DOUBLE_EQ(RoundTo(2, one->tax), 34.85);

    auto gross = Month("20");
    gross.net = false;
    auto g = LoadLumpSumRegister(gross);
    ASSERT_TRUE(g);
    // The gross amounts come from wart: 184.5 − 49.2 + 369 = 504.3.
    EXPECT_DOUBLE_EQ(g->total, 504.3);

    auto goods = LoadLumpSumRegister(Month("20", true));
    ASSERT_TRUE(goods);
    ASSERT_EQ(goods->rows.size(), 3);
    // A: 3 × 33.33 = 99.99 of goods rated 12: the basic 20 %.
    EXPECT_DOUBLE_EQ(*goods->rows[0].rates[0], 99.99);
    // 99.99 × 20 % = 19.998. The register keeps the tax unrounded, so the test rounds it before
    // comparing.
    EXPECT_DOUBLE_EQ(RoundTo(2, goods->rows[0].tax), 20);
    // The correction: -40.00 at 3 % leaves its cell empty but lowers the row.
    EXPECT_FALSE(goods->rows[1].rates[4]);
    EXPECT_DOUBLE_EQ(goods->rows[1].total, -40);
    EXPECT_DOUBLE_EQ(RoundTo(2, goods->rows[1].tax), -1.2);
    // B: 200.00 at 3 %, 100.00 of a code without a rate at the basic 20 %.
    EXPECT_DOUBLE_EQ(*goods->rows[2].rates[0], 100);
    EXPECT_DOUBLE_EQ(*goods->rows[2].rates[4], 200);
    EXPECT_DOUBLE_EQ(goods->rows[2].total, 300);
    // 200 × 3 % = 6 and 100 × 20 % = 20.
    EXPECT_DOUBLE_EQ(RoundTo(2, goods->rows[2].tax), 26);
    EXPECT_DOUBLE_EQ(*goods->rateTotals[4], 200);
    EXPECT_DOUBLE_EQ(*goods->rateTotals[0], 199.99);
    // 99.99 − 40 + 300 = 359.99. The two column totals add up to 399.99, which is 40 more, because
    // the correction lowers the total without standing in a column.
    EXPECT_DOUBLE_EQ(goods->total, 359.99);
    // Without a basic rate, what has no goods rate adds to nothing.
    auto none = LoadLumpSumRegister(Month("", true));
    ASSERT_TRUE(none);
    // Only the 200.00 of ZBOZE is left of B; the 100.00 of NONE has no rate to go to.
    EXPECT_DOUBLE_EQ(none->rows[2].total, 200);
}

// Revenue is kept in złoty: an export invoice in euro or in forints counts at its rate, for the
// units the rate is quoted for, in both ways of splitting it.
TEST_P(LumpSumTest, ADocumentInACurrencyCountsInZlotyAtItsRate) {
    Doc("EU", "EXP", "20240305", "20240305", 1, {100, 0, 0, 0, 0}, 100);
    // No przel is set here, so the rate is taken for one unit: 100 × 4.3215 = 432.15.
    ASSERT_EQ(UpdateRows("faktury", {{"Kurs", 4.3215}, {"Wal", QString("EUR")}}, "ID = 'EU'"), 1);
    Doc("HU", "EXP", "20240306", "20240306", 2, {25000, 0, 0, 0, 0}, 25000);
    // The rate is quoted for 100 units: 25000 / 100 × 1.1234 = 280.85. Ignoring przel would make
    // the revenue a hundred times larger.
    ASSERT_EQ(UpdateRows("faktury", {{"Kurs", 1.1234}, {"Wal", QString("HUF")}, {"przel", 100.0}}, "ID = 'HU'"), 1);
    Goods("T.1", "ZBOZE", "3");
    Line("L1", "EU", "ZBOZE", 1, 60, 60);
    Line("L2", "EU", "NONE", 1, 40, 40);
    Line("L3", "HU", "NONE", 1, 25000, 25000);
    ASSERT_TRUE(NormaliseReceiptLinks());

    auto one = LoadLumpSumRegister(Month("8.5"));
    ASSERT_TRUE(one) << S(LastExecError);
    ASSERT_EQ(one->rows.size(), 2);
    EXPECT_DOUBLE_EQ(*one->rows[0].rates[2], 432.15);
    EXPECT_DOUBLE_EQ(*one->rows[1].rates[2], 280.85);
    EXPECT_DOUBLE_EQ(one->total, 713);
    // 713 × 8.5 % = 60.605, half a grosz that rounding inside the register would lose.
    EXPECT_NEAR(one->tax, 60.605, 1e-9);

    auto goods = LoadLumpSumRegister(Month("20", true));
    ASSERT_TRUE(goods);
    ASSERT_EQ(goods->rows.size(), 2);
    EXPECT_DOUBLE_EQ(*goods->rows[0].rates[4], 259.29);  // 60 × 4.3215 at 3 %
    EXPECT_DOUBLE_EQ(*goods->rows[0].rates[0], 172.86);  // 40 × 4.3215 at 20 %
    EXPECT_DOUBLE_EQ(goods->rows[0].total, 432.15);
    EXPECT_DOUBLE_EQ(*goods->rows[1].rates[0], 280.85);
    EXPECT_DOUBLE_EQ(goods->total, 713);
    // 7.7787 + 34.572 + 56.17 = 98.5207: the tax of each line is converted at its document's rate
    // and summed without rounding.
    EXPECT_NEAR(goods->tax, 60 * 0.03 * 4.3215 + 40 * 0.2 * 4.3215 + 250 * 0.2 * 1.1234, 1e-9);
}

// I1 repeats the sale already listed as P1, so counting both would double the revenue. X belongs
// to the next day.
TEST_P(LumpSumTest, TheDayListsReceiptsNotTheirInvoicesAndItsSummaryGroupsThem) {
    Doc("P1", "PAR", "20240305", "20240305", 11, {100, 0, 0, 0, 0}, 123);
    Doc("I1", "VAT", "20240305", "20240305", 12, {100, 0, 0, 0, 0}, 123, QString("P1"));  // for a receipt
    Doc("K1", "KPA", "20240305", "20240305", 13, {-20, 0, 0, 0, 0}, -24.6);
    Doc("V7", "VAT", "20240305", "20240305", 7, {50, 0, 0, 0, 0}, 61.5);
    // A true null in RejPAR, not an empty string. V3 must still be listed as a document without a
    // receipt.
    Doc("V3", "FVR", "20240305", "20240305", 3, {30, 0, 0, 0, 0}, 36.9, QVariant(QMetaType(QMetaType::QString)));
    Doc("X", "VAT", "20240306", "20240306", 1, {1, 0, 0, 0, 0}, 1);
    ASSERT_TRUE(NormaliseReceiptLinks());
    TLumpSumFilter f = Month("3");
    f.byDay = true;
    f.date = QDate(2024, 3, 5);
    auto day = LoadLumpSumRegister(f);
    ASSERT_TRUE(day);
    QStringList ids;
    for (const auto& r : day->rows) ids << r.id;
    // Sorted because this check is about which documents are listed, not about their order.
    ids.sort();
    EXPECT_EQ(S(ids.join(",")), "K1,P1,V3,V7");
    const QString h = LumpSumDailySummary(*day, f.date);
    // Both groups come to 80 at 3 %, a tax of 2.40 each: the receipt less its correction is 100 −
    // 20, the other documents are 50 + 30.
    EXPECT_EQ(S(GetTagValue(h, "u3")), "80.00");
    EXPECT_EQ(S(GetTagValue(h, "up")), "2.40");
    EXPECT_EQ(S(GetTagValue(h, "p3")), "80.00");
    EXPECT_EQ(S(GetTagValue(h, "pp")), "2.40");
    // The lowest and highest numbers among the documents that are not receipts. V7 is stored
    // before V3, so taking the first and last inserted would give 7 and 3.
    EXPECT_EQ(S(GetTagValue(h, "nr1")), "3");
    EXPECT_EQ(S(GetTagValue(h, "nr2")), "7");
    EXPECT_EQ(S(GetTagValue(h, "s3")), "160.00");
    EXPECT_EQ(S(GetTagValue(h, "sp")), "80.00");
    EXPECT_EQ(S(GetTagValue(h, "su")), "80.00");
    EXPECT_EQ(S(GetTagValue(h, "s")), "160.00");
    EXPECT_EQ(S(GetTagValue(h, "p20")), "0.00");
    EXPECT_EQ(S(GetTagValue(h, "data")), "05 marca 2024");
    f.receiptsOnly = true;
    auto receipts = LoadLumpSumRegister(f);
    ASSERT_TRUE(receipts);
    // The KPA correction is left out as well, not just the invoices.
    ASSERT_EQ(receipts->rows.size(), 1);
    EXPECT_EQ(S(receipts->rows[0].id), "P1");
    // A day without documents: zero totals, no rate totals.
    f.receiptsOnly = false;
    f.date = QDate(2024, 3, 7);
    auto empty = LoadLumpSumRegister(f);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->rows.isEmpty());
    EXPECT_FALSE(empty->rateTotals[0]);
    EXPECT_EQ(S(GetTagValue(LumpSumDailySummary(*empty, f.date), "s")), "0.00");
    const TTaggedPrint monthly = LumpSumMonthlySummary(*day, QDate(2024, 3, 1));
    // One record for each row of the register passed in, here the four documents of the day. The
    // amounts of this print have a decimal comma, those of the daily one a point.
    ASSERT_EQ(monthly.records.size(), 4);
    EXPECT_EQ(S(GetTagValue(monthly.header, "swa")), "160,00");
}

// Setting PeriodKind is followed by FormShow, which loads the register again for that period.
TEST_P(LumpSumTest, TheWindowShowsTheTotalsRowAndRefusesTheWrongSummary) {
    Doc("A", "VAT", "20240301", "20240301", 1, {100, 0, 50, 0, 0}, 184.5);
    TFRejRycz w;
    // These are the defaults, seen because SetUp removed the stored choice.
    EXPECT_EQ(S(w.CBsv->currentText()), "5.5");
    EXPECT_TRUE(w.R1s->isChecked());
    w.CBsv->setCurrentIndex(2);
    w.DTm->setDate(QDate(2024, 3, 1));
    w.PeriodKind = "M";
    w.FormShow();
    // One document and the totals row, which is always the last.
    ASSERT_EQ(w.SG->rowCount(), 2);
    // Rate columns start at 4, so 8.5 % with index 2 is column 6; column 9 is the row's total and
    // column 10 its tax.
    EXPECT_EQ(S(w.SG->item(0, 6)->text()), "150,00");
    EXPECT_EQ(S(w.SG->item(0, 10)->text()), "12,75");
    EXPECT_EQ(S(w.SG->item(1, 3)->text()), "RAZEM");
    EXPECT_EQ(S(w.SG->item(1, 9)->text()), "150,00");
    EXPECT_EQ(S(w.SBr->text()), "150,00");
    w.PrintDailySummary();
    EXPECT_EQ(S(TestUi().LastHint()), "Należy zaznaczyć Filtr na dzień");
    w.PeriodKind = "D";
    w.DTd->setDate(QDate(2024, 3, 2));
    w.FormShow();
    ASSERT_EQ(w.SG->rowCount(), 1);
    EXPECT_EQ(S(w.SG->item(0, 3)->text()), "RAZEM");
    // An empty rate total stays blank, while the overall total is written as 0,00.
    EXPECT_EQ(S(w.SG->item(0, 4)->text()), "");
    EXPECT_EQ(S(w.SG->item(0, 9)->text()), "0,00");
    w.PrintMonthlySummary();
    EXPECT_EQ(S(TestUi().LastHint()), "Należy zaznaczyć Filtr na mc");
    // The summaries of the right period kind print: the daily one with the tax of both groups.
    TestUi().modalHandlers["TFPreview"] = [](QDialog*) { return 0; };
    TFPreview& p = EnsureFPreview();
    p.Firm = test::SampleFirm();
    p.FirmLoaded = true;
    // At 8.5 % this receipt gives 40 × 8.5 % = 3.40, all of it in the undocumented group; no other
    // document falls on that day.
    Doc("P", "PAR", "20240302", "20240302", 9, {40, 0, 0, 0, 0}, 49.2);
    w.FormShow();
    // A refusal would add a notice, so an unchanged count shows that the summary was accepted.
    const int notices = int(TestUi().notices.size());
    w.PrintDailySummary();
    EXPECT_EQ(int(TestUi().notices.size()), notices);
    QTemporaryDir dir;
    test::ExpectTextsInOrder(test::PreviewPdfText(dir),
                             {"Dzienne Zestawienie Sprzedaży Nieudokumentowanej", "40.00",
                              "Podatek: sprzedaż udokumentowana 0.00, sprzedaż nieudokumentowana 3.40"});
    w.PeriodKind = "M";
    w.FormShow();
    w.PrintMonthlySummary();
    EXPECT_EQ(int(TestUi().notices.size()), notices);
    test::ExpectTextsInOrder(test::PreviewPdfText(dir), {"150,00", "12,75"});
    w.Rws->setChecked(true);
    // Closing the window writes the rate and the net or gross choice to the ini file, the two keys
    // that SetUp deletes.
    w.done(0);
    EXPECT_EQ(S(LMDIni().ReadString("PARAM", "RYCZSV")), "8.5");
    EXPECT_EQ(S(LMDIni().ReadString("PARAM", "RYCZIS")), "w");
}

// Repeats each TEST_P once per engine; without an instantiation they would have no parameter to
// run with.
INSTANTIATE_TEST_SUITE_P(Engines, LumpSumTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
