// The VAT registers' readings on every engine: the rate classes around the 2011 change, a month of
// sales and of purchases worked out from their lines to the grosz, the header reading of a 2010
// month with its printout, and the export, VAT RR, internal, margin, import and advance/final
// statements with their totals and printouts.
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <algorithm>
#include <QScopeGuard>
#include <QSqlRecord>
#include <tuple>
#include <iterator>

#include "core/Db.h"
#include "core/Texts.h"
#include "core/Values.h"
#include "core/Words.h"
#include "printing/builders/PurchasePrints.h"
#include "printing/builders/SalesRegisterPrints.h"
#include "printing/builders/VatRegisterPrints.h"
#include "printing/preview/DocumentPrints.h"
#include "registers/vat/VatRegisters.h"
#include "registers/vat/tests/VatFixture.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

// The cases sit on the two neighbouring days of the change, so an error of one day in the
// comparison shows. "23%" and "8%" move from other to basic and preferential, while "22%" and "7%"
// move from basic and preferential to their old classes; "0%", "ZW" and "5%" keep their class on
// both sides.
TEST(VatRateClasses, EveryLabelFallsIntoItsClassOnBothSidesOfTheChange) {
    struct Case {
        const char* label;
        const char* end;
        int cls;
    };
    // The labels with blanks and in mixed case check the normalising; "NP" and the empty label
    // check that an unknown text falls to the other class and is not dropped.
    const Case cases[] = {
        {"22%", "20101231", kVatBasic},   {"7%", "20101231", kVatPreferential}, {"23%", "20101231", kVatOther},
        {"8%", "20101231", kVatOther},    {"0%", "20101231", kVatZero},         {"ZW", "20101231", kVatExempt},
        {" zw ", "20101231", kVatExempt}, {"5%", "20101231", kVatOther},        {"NP", "20101231", kVatOther},
        {"23%", "20110101", kVatBasic},   {"8%", "20110101", kVatPreferential}, {"22%", "20110101", kVatOldBasic},
        {"7%", "20110101", kVatOldPreferential}, {"0%", "20110101", kVatZero},  {"Zw", "20110101", kVatExempt},
        {" 23% ", "20110131", kVatBasic}, {"5%", "20110131", kVatOther},        {"", "20110131", kVatOther},
    };
    // The message carries the label and the day, since one loop line serves the whole table.
    for (const Case& c : cases)
        EXPECT_EQ(VatRateClass(c.label, c.end), c.cls) << c.label << " " << c.end;
    EXPECT_FALSE(AfterRateChange("20101231"));
    EXPECT_TRUE(AfterRateChange("20110101"));
}

// Calls the rule directly, without a database, so that the register tests below can use the same
// function as their yardstick. The expected figures are worked by hand.
TEST(VatRecompute, NetAndGrossMethodsRoundEachLineThenEachGroup) {
    // One object goes through the calls, as it does from document to document in a reading, so a
    // label met earlier stays until a later line of its group replaces it.
    TGroupLabels labels;
    // Net method: 3 × 10,10 = 30,30 at 8% gives 2,424 → 2,42; the last line's rate rules.
    const TVatAmounts n = RecomputeDocument({{2, 3, 10.10, 0, 8, "8%"}, {1, 2, 100, 0, 23, "23%"}}, true, 1,
                                            "20110131", false, labels);
    // The lines are passed with position 2 before position 1; the groups' sums must not depend on
    // that. The basic group is 2 × 100 = 200 with 46 VAT.
    EXPECT_DOUBLE_EQ(n.net[kVatPreferential], 30.30);
    EXPECT_DOUBLE_EQ(n.vat[kVatPreferential], 2.42);
    EXPECT_DOUBLE_EQ(n.net[kVatBasic], 200);
    EXPECT_DOUBLE_EQ(n.vat[kVatBasic], 46);
    // Gross method at rate 4: 10,70 × 2 = 21,40 → 85,60; VAT 7/107 of it 5,60; net 80,00.
    const TVatAmounts g =
        RecomputeDocument({{1, 2, 0, 10.70, 7, "7%"}, {2, 1, 0, 3.33, 0, "zw"}}, false, 4, "20110131", false, labels);
    EXPECT_DOUBLE_EQ(g.net[kVatOldPreferential], 80);
    EXPECT_DOUBLE_EQ(g.vat[kVatOldPreferential], 5.60);
    // The exempt line is 3,33 × 4 = 13,32. It has no VAT to take out, so its net equals its gross
    // even in the gross method.
    EXPECT_DOUBLE_EQ(g.net[kVatExempt], 13.32);
    // The label of the old preferential group is taken from the line itself and is still there
    // after the call returns.
    EXPECT_EQ(S(labels.label[kVatOldPreferential]), "7%");
    // A purchase's exempt lines belong to the other group.
    const TVatAmounts p = RecomputeDocument({{1, 1, 50, 0, 0, "ZW"}}, true, 1, "20110131", true, labels);
    // With mergeExempt set, the 50 must move to the other group as a whole: the exempt class stays
    // at 0, or the amount would count twice in Net().
    EXPECT_DOUBLE_EQ(p.net[kVatOther], 50);
    EXPECT_DOUBLE_EQ(p.net[kVatExempt], 0);
    // One grosz short of a half rounds down, a half up.
    const TVatAmounts h = RecomputeDocument({{1, 1, 0.10, 0, 23, "23%"}, {2, 1, 0.02, 0, 8, "8%"}}, true, 1,
                                            "20110131", false, labels);
    EXPECT_DOUBLE_EQ(h.vat[kVatBasic], 0.02);       // 0,023
    EXPECT_DOUBLE_EQ(h.vat[kVatPreferential], 0.0);  // 0,0016
    // The other group of several rates: each rate's VAT of its own lines, whichever line comes last.
    struct Case {
        const char* what;
        QList<TVatLine> lines;
        bool net;
        double k, otherNet, otherVat;
    };
    // In the third case 105 × 4 = 420 holds 20 of VAT at 5%, and 104 × 4 = 416 holds 16 at 4%, so
    // the group is 800 net and 36 VAT. In the last case the sum 0,20 gives 0,01; rounding the VAT
    // line by line would give 0,005 → 0,01 twice, thus 0,02.
    const Case cases[] = {
        {"5% and a last NP line, net", {{1, 1, 100, 0, 5, "5%"}, {2, 1, 100, 0, 0, "NP"}}, true, 1, 200, 5},
        {"NP first, then 5%, net", {{1, 1, 100, 0, 0, "NP"}, {2, 1, 100, 0, 5, "5%"}}, true, 1, 200, 5},
        {"5% and 4% at rate 4, gross", {{1, 1, 0, 105, 5, "5%"}, {2, 1, 0, 104, 4, "4%"}}, false, 4, 800, 36},
        {"two lines of one rate round once", {{1, 1, 0.10, 0, 5, "5%"}, {2, 1, 0.10, 0, 5, "5%"}}, true, 1, 0.20,
         0.01},
    };
    // The same labels object is passed on here too; the expected amounts must not be affected by
    // labels left by earlier calls.
    for (const Case& c : cases) {
        const TVatAmounts o = RecomputeDocument(c.lines, c.net, c.k, "20110131", false, labels);
        EXPECT_DOUBLE_EQ(o.net[kVatOther], c.otherNet) << c.what;
        EXPECT_DOUBLE_EQ(o.vat[kVatOther], c.otherVat) << c.what;
    }
    // A purchase's exempt line in the other group takes no VAT from the other lines' rate, nor they from it.
    const TVatAmounts z =
        RecomputeDocument({{1, 1, 100, 0, 5, "5%"}, {2, 1, 50, 0, 0, "ZW"}}, true, 1, "20110131", true, labels);
    // The 50 exempt adds to the net but brings no VAT: 5% of 150 would be 7,50, while 5% of its
    // own 100 is 5.
    EXPECT_DOUBLE_EQ(z.net[kVatOther], 150);
    EXPECT_DOUBLE_EQ(z.vat[kVatOther], 5);
}

// Parameterised by database engine: each TEST_P below runs once per engine of the instantiation at
// the end, because the readings are SQL statements whose results have to agree on all of them.
class VatRegisters : public test::VatFixture {
  protected:
    // A register's filter of January 2011.
    template <class TFilter>
    static TFilter InJanuary2011() {
        // The other members keep their defaults, so a sales filter lists "Faktury VAT" and a
        // purchase filter takes purchases and corrections. Any filter type with from and to
        // members fits.
        TFilter f;
        f.from = QDate(2011, 1, 1);
        f.to = QDate(2011, 1, 31);
        return f;
    }
    // January 2011: every rate, class and kind; a "22%" line puts the month into recompute mode.
    void January2011() {
        // F1's value is the sum of its live lines with VAT: 246 + 32,72 + 61 + 5 + 10 + 21 =
        // 375,72. The cancelled line of 1000 is not in it, so counting that line would show at
        // once in the basic group.
        Doc("F1", "VAT", 1, "20110105", 375.72);
        Line("IDf", "F1", 1, "23%", 23, 2, 100, 0);
        Line("IDf", "F1", 2, "8%", 8, 3, 10.10, 0);
        Line("IDf", "F1", 3, "22%", 22, 1, 50, 0);
        Line("IDf", "F1", 4, "0%", 0, 1, 5, 0);
        Line("IDf", "F1", 5, "ZW", 0, 4, 2.5, 0);
        Line("IDf", "F1", 6, "23%", 23, 1, 1000, 0, "20110105", "T");  // cancelled
        Line("IDf", "F1", 7, "5%", 5, 1, 20, 0);
        // F2 is counted from gross prices in euro: 123 + 21,40 + 3,33 = 147,73, and at the rate 4
        // that is 590,92. It lies on the last day of the month, which has to be included.
        Doc("F2", "VAT", 2, "20110131", 147.73, {{"NB", QString("B")}, {"Wal", QString("EUR")}, {"Kurs", 4.0}});
        Line("IDf", "F2", 1, "23%", 23, 1, 0, 123);
        Line("IDf", "F2", 2, "7%", 7, 2, 0, 10.70);
        Line("IDf", "F2", 3, "ZW", 0, 1, 0, 3.33);
        // A document whose line is owned through its goods issue.
        Doc("F3", "VAT", 3, "20110120", 108);
        Line("IDwz", "F3", 1, "8%", 8, 1, 100, 0);
        // Not listed under "Faktury VAT": cancelled, internal, issued for a receipt, next month.
        Doc("F4", "VAT", 4, "20110110", 999, {{"Anul", QString("T")}});
        Doc("F5", "VWE", 5, "20110110", 999);
        Doc("F6", "VAT", 6, "20110111", 999, {{"RejPAR", QString("PAR/1/2011")}});
        Doc("F7", "VAT", 7, "20110201", 999);
        // The receipt has its own line with both a net and a gross price; being of the net method
        // it counts 10, not 12,30.
        Doc("P1", "PAR", 1, "20110112", 12.30);
        Line("IDpar", "P1", 1, "23%", 23, 1, 10, 12.30, "20110112");
    }
};

// The period's rate labels are those of the plain DISTINCT over its live lines, for periods of a
// day, of days with several labels, with days of cancelled, empty and missing labels only, and
// without lines: every rate kind, a label only on the day either side or only cancelled left out.
TEST_P(VatRegisters, ThePeriodsRateLabelsAreThoseOfThePlainStatement) {
    // The label is a QVariant so that a missing label can be written as NULL beside an empty one;
    // the two are different values in the database, but both mean that the line has no label.
    struct L {
        const char* day;
        QVariant label;
        const char* anul;
    };
    // The two days just outside March carry labels found nowhere inside it ("7%" and "3%"), so a
    // bound off by one day adds a label. On 15 March "oo" is both cancelled and live, and the live
    // line must be enough to keep it.
    const L lines[] = {{"20110228", QString("7%"), "N"},   {"20110301", QString("23%"), "N"},
                       {"20110301", QString("8%"), "N"},   {"20110301", QString("23%"), "N"},
                       {"20110301", QString("22%"), "T"},  {"20110302", QString(""), "N"},
                       {"20110302", QVariant(), "N"},      {"20110303", QString("5%"), "T"},
                       {"20110315", QString("0%"), "N"},   {"20110315", QString("zw"), "N"},
                       {"20110315", QString("np"), "N"},   {"20110315", QString("oo"), "T"},
                       {"20110315", QString("oo"), "N"},   {"20110331", QString("4%"), "N"},
                       {"20110331", QString("5%"), "N"},   {"20110401", QString("3%"), "N"}};
    // The rows go in directly, not through Line, because the label may be NULL here.
    int n = 0;
    for (const L& l : lines)
        ASSERT_EQ(InsertRow("spec", {{"ID", QString("P%1").arg(++n)}, {"IDf", QString("F")}, {"Data", QString(l.day)},
                                     {"NVat", l.label}, {"Anul", QString(l.anul)}}),
                  1)
            << S(LastExecError);
    // Brings both statements to one form: blank labels are skipped, since the statements may
    // differ in returning them, and the rest is sorted, since DISTINCT promises no order.
    const auto labels = [](const TRegisterSql& q) {
        QStringList out;
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, q.sql, q.params)) << S(LastExecError);
        for (; !ds.Eof(); ds.Next())
            if (!ds.Str("NVat").isEmpty()) out << ds.Str("NVat");
        out.sort();
        return out;
    };
    // The third period holds just empty, missing and cancelled labels and the last holds no lines;
    // both have to give an empty list. The second is a single day, where the first and last bound
    // coincide.
    const struct {
        QDate from, to;
        const char* expected;
    } cases[] = {{QDate(2011, 3, 1), QDate(2011, 3, 31), "0% 23% 4% 5% 8% np oo zw"},
                 {QDate(2011, 3, 1), QDate(2011, 3, 1), "23% 8%"},
                 {QDate(2011, 3, 2), QDate(2011, 3, 14), ""},
                 {QDate(2011, 3, 15), QDate(2011, 4, 30), "0% 3% 4% 5% np oo zw"},
                 {QDate(2011, 2, 1), QDate(2011, 2, 28), "7%"},
                 {QDate(2011, 5, 1), QDate(2011, 5, 31), ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(S(c.from.toString(Qt::ISODate) + " " + c.to.toString(Qt::ISODate)));
        // The plain statement is first checked against the literal expectation and then used as
        // the yardstick, so a mistake shared by both statements would still be caught.
        const QStringList plain =
            labels({"SELECT DISTINCT NVat FROM " + Tab("spec") + " WHERE Data >= ? AND Data <= ? AND Anul <> ?",
                    {c.from.toString("yyyyMMdd"), c.to.toString("yyyyMMdd"), QString("T")}});
        EXPECT_EQ(S(plain.join(" ")), c.expected);
        EXPECT_EQ(labels(VatPeriodLabelsSql(c.from, c.to)), plain);
    }
}

// Documents are matched to their lines by key, whatever the key holds.
TEST_P(VatRegisters, DocumentsWithQuotesBackslashesAndControlCharactersInTheirKeysGetTheirLines) {
    // These characters are the ones that break a key when it is pasted into a statement's text or
    // passed through a list: quotes, a backslash, a tab, an apostrophe, and a letter outside
    // ASCII.
    const QString keys[] = {"F\"1", "F\\2", "F\t3", "Fó/4", "F'5"};
    // Each document gets a different net amount, 100 to 500, so that lines attached to the wrong
    // document give a wrong figure and not just a wrong count.
    for (int i = 0; i < 5; ++i) {
        Doc(keys[i], "VAT", i + 1, "20110110", 123);
        Line("IDf", keys[i], 1, "23%", 23, 1, 100.0 * (i + 1), 0);
    }
    auto f = InJanuary2011<TSalesVatFilter>();
    // With "23%" as the one label, nothing in the period itself calls for the lines; the flag asks
    // for them, and the empty headers could not supply the amounts.
    f.fromLines = true;
    TSalesVatRegister r;
    ASSERT_TRUE(ReadSalesVatRegister(f, r)) << S(LastExecError);
    ASSERT_TRUE(r.recompute);
    ASSERT_EQ(r.rows.size(), 5);
    for (const TSalesVatRow& row : r.rows) {
        // Finds the document by its key, so the check does not lean on the order of the rows. A
        // key that came back altered gives the index 5 and fails the next line.
        const int i = int(std::find(std::begin(keys), std::end(keys), row.id) - std::begin(keys));
        ASSERT_LT(i, 5) << S(row.id);
        EXPECT_DOUBLE_EQ(row.a.net[kVatBasic], 100.0 * (i + 1)) << S(row.id);
    }
    EXPECT_DOUBLE_EQ(r.totals.net[kVatBasic], 1500);
}

// Follows January2011 from single documents to the period's totals, then reads the same month
// again under the other kind choices.
TEST_P(VatRegisters, AMonthAcrossTheChangeIsWorkedOutFromItsLinesToTheGrosz) {
    January2011();
    auto f = InJanuary2011<TSalesVatFilter>();
    TSalesVatRegister r;
    ASSERT_TRUE(ReadSalesVatRegister(f, r)) << S(LastExecError);
    EXPECT_TRUE(r.recompute);
    ASSERT_EQ(r.rows.size(), 3);
    // Three documents remain under the default choice. The joined keys check both the selection
    // and the order in one comparison.
    EXPECT_EQ(S(r.rows[0].id + r.rows[1].id + r.rows[2].id), "F1F2F3");
    const TVatAmounts& a = r.rows[0].a;
    // Per document: F1 in the net method, F2 in the gross method at rate 4, F3 through its issue.
    EXPECT_DOUBLE_EQ(a.net[kVatBasic], 200);
    EXPECT_DOUBLE_EQ(a.vat[kVatBasic], 46);
    EXPECT_DOUBLE_EQ(a.net[kVatPreferential], 30.30);
    EXPECT_DOUBLE_EQ(a.vat[kVatPreferential], 2.42);
    EXPECT_DOUBLE_EQ(a.net[kVatOldBasic], 50);
    EXPECT_DOUBLE_EQ(a.vat[kVatOldBasic], 11);
    EXPECT_DOUBLE_EQ(a.net[kVatZero], 5);
    EXPECT_DOUBLE_EQ(a.net[kVatExempt], 10);
    EXPECT_DOUBLE_EQ(a.net[kVatOther], 20);
    EXPECT_DOUBLE_EQ(a.vat[kVatOther], 1);
    const TVatAmounts& b = r.rows[1].a;
    EXPECT_DOUBLE_EQ(r.rows[1].k, 4);
    EXPECT_DOUBLE_EQ(r.rows[1].wart, 590.92);
    // The basic line is 123 × 4 = 492, of which 23/123 is 92 and the remaining 400 is net.
    EXPECT_DOUBLE_EQ(b.net[kVatBasic], 400);
    EXPECT_DOUBLE_EQ(b.vat[kVatBasic], 92);
    EXPECT_DOUBLE_EQ(b.net[kVatOldPreferential], 80);
    EXPECT_DOUBLE_EQ(b.vat[kVatOldPreferential], 5.60);
    EXPECT_DOUBLE_EQ(b.net[kVatExempt], 13.32);
    // F3's line names the document through IDwz and not IDf; a reading that followed just IDf
    // would leave this row at zero.
    EXPECT_DOUBLE_EQ(r.rows[2].a.net[kVatPreferential], 100);
    EXPECT_DOUBLE_EQ(r.rows[2].a.vat[kVatPreferential], 8);
    // The period's summary by rate.
    const TVatAmounts& t = r.totals;
    // The totals are sums of the documents' rounded amounts: basic 200 + 400, preferential 30,30 +
    // 100, exempt 10 + 13,32.
    EXPECT_DOUBLE_EQ(t.net[kVatBasic], 600);
    EXPECT_DOUBLE_EQ(t.vat[kVatBasic], 138);
    EXPECT_DOUBLE_EQ(t.net[kVatPreferential], 130.30);
    EXPECT_DOUBLE_EQ(t.vat[kVatPreferential], 10.42);
    EXPECT_DOUBLE_EQ(t.net[kVatZero], 5);
    EXPECT_DOUBLE_EQ(t.net[kVatExempt], 23.32);
    EXPECT_DOUBLE_EQ(t.net[kVatOther], 20);
    EXPECT_DOUBLE_EQ(t.net[kVatOldBasic], 50);
    EXPECT_DOUBLE_EQ(t.net[kVatOldPreferential], 80);
    EXPECT_DOUBLE_EQ(t.vat[kVatOldPreferential], 5.60);
    // Adds the seven classes: 600 + 130,30 + 5 + 23,32 + 20 + 50 + 80 = 908,62, and for the VAT
    // 138 + 10,42 + 1 + 11 + 5,60 = 166,02.
    EXPECT_DOUBLE_EQ(t.Net(), 908.62);
    EXPECT_DOUBLE_EQ(t.Vat(), 166.02);
    // The summary rows take the current labels from the settings and the old ones from the lines.
    // Row 3 shows "5%", the label of the other group, which has no fixed name.
    EXPECT_EQ(S(r.stawka[1] + r.stawka[2] + r.stawka[3] + r.stawka[6] + r.stawka[7]), "23%8%5%22%7%");
    EXPECT_EQ(S(r.labels.label[kVatOther]), "5%");

    // Every kind choice takes its own documents.
    const std::pair<int, QString> kinds[] = {{2, "P1"}, {4, "F1P1F2F3F6"}, {1, ""}, {3, ""}};
    for (const auto& [choice, ids] : kinds) {
        f.choice = choice;
        // The same register object is filled again on each turn, so a reading has to replace the
        // earlier rows and not append to them.
        ASSERT_TRUE(ReadSalesVatRegister(f, r));
        QString got;
        for (const TSalesVatRow& row : r.rows) got += row.id;
        EXPECT_EQ(S(got), S(ids)) << choice;
    }
    // The receipt counts its own live lines (IDpar).
    f.choice = 2;
    ASSERT_TRUE(ReadSalesVatRegister(f, r));
    // Exactly 10 also shows that the totals start from zero again: the object still held the
    // figures of the last choice.
    EXPECT_DOUBLE_EQ(r.totals.net[kVatBasic], 10);
    EXPECT_EQ(r.kindMode, 2);
}

// A month of varied documents read from their lines as the registers read them gives, to the grosz,
// what the rule gives applied to each document's own lines in their order (RecomputeDocument):
// both methods, every rate label, rates with units and without, amounts that end on half a grosz,
// negative quantities, lines through the receipt and the goods issue, cancelled lines.
TEST_P(VatRegisters, AVariedMonthFromItsLinesGivesTheLineByLineFiguresToTheGrosz) {
    // A fixed seed gives the same month from run to run, so a failure on one engine can be looked
    // at again.
    QRandomGenerator rng(57);
    const struct {
        const char* label;
        double rate;
    } rates[] = {{"23%", 23}, {"8%", 8}, {"5%", 5}, {"0%", 0}, {"ZW", 0}, {" zw ", 0}, {"22%", 22}, {"7%", 7}, {"NP", 0}};
    // Quantities such as 0.5, 0.125 and 1.005 make products that end on half a grosz, where a sum
    // in SQL and a sum in C++ are most likely to round apart; the negative ones make halves below
    // zero.
    const double quantities[] = {1, 3, 0.5, 1.5, 2.5, 0.125, 1.005, -0.5, -2, 0.333};
    // The zero and the NULL stand for a document without a usable rate, and 3.99995 has more
    // decimals than the four the rates are rounded to.
    const QVariant kurs[] = {1.0, 4.3215, 0.0, QVariant(), 3.99995};
    // One document in four is a purchase, so the 48 split into 36 sales and 12 purchases, the
    // counts asserted below.
    for (int d = 0; d < 48; ++d) {
        const QString id = QString("D%1").arg(d, 2, 10, QChar('0'));
        const bool purchase = d % 4 == 3;
        Row more{{"NB", QString(rng.bounded(2) ? "N" : "B")}, {"Kurs", kurs[d % 5]}};
        // Every seventh document is in a currency quoted per 100 units.
        if (d % 7 == 0) more << Row{{"Wal", QString("HUF")}, {"przel", 100.0}};
        if (purchase)
            Purchase(id, "0", "ZAK", d, "20110115", 0, more);
        else
            Doc(id, "VAT", d, "20110115", 0, more);
        // Doc and Purchase are void helpers, so a failed ASSERT in them returns from the helper
        // alone; the test has to stop itself here.
        if (HasFatalFailure()) return;
        // Distinct positions in a shuffled order.
        QList<int> poz;
        // Inserting 1 to n at random places gives a permutation: the positions are distinct, so
        // ORDER BY Poz has one answer, while the order of insertion differs from it.
        const int n = 1 + int(rng.bounded(8));
        for (int i = 1; i <= n; ++i) poz.insert(int(rng.bounded(poz.size() + 1)), i);
        for (int l = 0; l < n; ++l) {
            const auto& r = rates[rng.bounded(int(std::size(rates)))];
            // Sales spread their lines over the three owner columns, two in four through IDf and
            // one each through IDwz and IDpar. Purchases own their lines through IDf alone.
            const char* owner = purchase || l % 4 < 2 ? "IDf" : l % 4 == 2 ? "IDwz" : "IDpar";
            // Prices of three decimals, of five (rounded to the sale price's decimals first) and,
            // now and then, below zero.
            const double scale = rng.bounded(3) == 0 ? 100000.0 : 1000.0;
            // The sign belongs to the price here, apart from the sign of the quantity, so a line
            // with both negative comes out positive again.
            const double sign = rng.bounded(10) == 0 ? -1.0 : 1.0;
            const double cn = sign * rng.bounded(100000) / scale, cb = sign * rng.bounded(100000) / scale;
            Line(owner, id, poz[l], r.label, r.rate, quantities[rng.bounded(int(std::size(quantities)))], cn, cb,
                 "20110115", rng.bounded(8) == 0 ? "T" : "N");
            if (HasFatalFailure()) return;
        }
    }
    // The rule applied document by document, in the register's order, carrying the labels.
    const auto expectLineByLine = [&](const QString& table, bool purchases, const QString& id, double k,
                                      const TVatAmounts& got, TGroupLabels& labels, TVatAmounts& totals) {
        TDataSet ds;
        // Fetches one document's live lines by whichever column owns them. This is the slow, plain
        // reading, one query per document, which the register's summed statement must match.
        ASSERT_TRUE(OpenQuery(ds,
                              "SELECT Poz, il, CN, CB, VAT, NVat FROM " + Tab("spec") +
                                  " WHERE (IDf = ? OR IDpar = ? OR IDwz = ?) AND Anul <> ? ORDER BY Poz",
                              {id, id, id, QString("T")}))
            << S(LastExecError);
        QList<TVatLine> lines;
        // Rounds each value the way the rule expects its input: quantity to 3 decimals, prices to
        // the sale price's decimals, rate to 2. Without this the comparison would start from
        // different lines.
        for (; !ds.Eof(); ds.Next())
            lines << TVatLine{int(ds.Field(0).toLongLong()), VariantRound3(ds.Field(1)), VariantRoundSale(ds.Field(2)),
                              VariantRoundSale(ds.Field(3)), VariantRound2(ds.Field(4)), ds.Field(5).toString()};
        // The price method comes from the document itself, "N" meaning net; the value is read from
        // the table and not taken from the register's row.
        const bool net = QueryValue("SELECT NB FROM " + Tab(table) + " WHERE ID = ?", {id}).toString() == "N";
        // The factor k is the one the register worked out, so this compares the amounts for a
        // given k and does not check the rate itself. For purchases the flag also merges the
        // exempt lines into the other group.
        const TVatAmounts want = RecomputeDocument(lines, net, k, "20110131", purchases, labels);
        for (int c = 0; c < 7; ++c) {
            // Exact equality and not EXPECT_DOUBLE_EQ: amounts rounded to the grosz by both ways
            // must be the same double, not just a close one.
            EXPECT_EQ(got.net[c], want.net[c]) << S(id) << " net of class " << c;
            EXPECT_EQ(got.vat[c], want.vat[c]) << S(id) << " VAT of class " << c;
        }
        // The expected totals gather the yardstick's own amounts, so they stay independent of the
        // register's rows.
        totals.Add(want);
    };
    // A register's totals equal the line-by-line ones, class by class.
    const auto expectTotals = [](const TVatAmounts& got, const TVatAmounts& want) {
        for (int c = 0; c < 7; ++c) {
            EXPECT_EQ(got.net[c], want.net[c]) << c;
            EXPECT_EQ(got.vat[c], want.vat[c]) << c;
        }
    };
    // Sale prices kept to 2 and to 4 decimals.
    const auto restore = qScopeGuard([decimals = SalePriceDecimals] { SalePriceDecimals = decimals; });
    // The two settings turn the same stored price into different ones: 0,12346 counts as 0,12 with
    // two decimals and as 0,1235 with four.
    for (int spd : {2, 4}) {
        SalePriceDecimals = spd;
        SCOPED_TRACE(spd);
        const auto f = InJanuary2011<TSalesVatFilter>();
        TSalesVatRegister r;
        ASSERT_TRUE(ReadSalesVatRegister(f, r)) << S(LastExecError);
        // Without recompute the amounts would come from the empty headers, and the comparison
        // would no longer be about the lines.
        ASSERT_TRUE(r.recompute);
        ASSERT_EQ(r.rows.size(), 36);
        // Fresh carriers for each setting. The rows must be walked in the register's order,
        // because the label left over from one document is what the next one starts with.
        TGroupLabels labels;
        TVatAmounts totals;
        for (const TSalesVatRow& row : r.rows) expectLineByLine("faktury", false, row.id, row.k, row.a, labels, totals);
        expectTotals(r.totals, totals);
        // These three classes take their label from the lines, so the last label met has to agree
        // as well as the amounts.
        for (int c : {kVatOther, kVatOldBasic, kVatOldPreferential})
            EXPECT_EQ(S(r.labels.label[c]), S(labels.label[c])) << c;

        const auto pf = InJanuary2011<TPurchaseVatFilter>();
        TPurchaseVatRegister p;
        ASSERT_TRUE(ReadPurchaseVatRegister(pf, p)) << S(LastExecError);
        ASSERT_TRUE(p.recompute);
        ASSERT_EQ(p.rows.size(), 12);
        TGroupLabels carried;
        TVatAmounts ptotals;
        for (const TPurchaseVatRow& row : p.rows) {
            expectLineByLine("zakupy", true, row.id, row.k, row.a, carried, ptotals);
            // The row keeps the label as it stood after that document, including one carried over
            // from an earlier document when its own lines have none.
            EXPECT_EQ(S(row.otherLabel), S(carried.label[kVatOther])) << S(row.id);
        }
        expectTotals(p.totals, ptotals);
        // If the first setting fails, the second would mostly repeat the same messages.
        if (HasFailure()) break;
    }
}

// Checks the other path, where the amounts come from the documents' headers, and that the printout
// run from the register's own statement agrees with the screen.
TEST_P(VatRegisters, APeriodEndingOnTheLastOldDayReadsTheHeadersAndPrintsThem) {
    // 31 December 2010 still counts the old rates as basic and preferential, from the headers.
    const Row heads{{"N2", 100.0}, {"V2", 22.0}, {"N1", 50.0}, {"V1", 3.5}, {"N0", 10.0}, {"N3", 5.0}};
    // The header adds up to the document's value: 100 + 22 + 50 + 3,50 + 10 + 5 = 190,50. The
    // three documents share it, so the totals tell how many of them were counted.
    Doc("D1", "VAT", 1, "20101201", 190.5, heads);
    Doc("D2", "VAT", 2, "20101231", 190.5, heads);
    Doc("D3", "VAT", 3, "20110101", 190.5, heads);
    // The "22%" line is the basic rate of this period, not an old one, so it must not switch the
    // reading to the lines. It covers just part of D1, and D2 has no lines, so totals taken from
    // lines would be far too low.
    Line("IDf", "D1", 1, "22%", 22, 1, 100, 0, "20101201");
    TSalesVatFilter f;
    f.from = QDate(2010, 12, 1);
    f.to = QDate(2010, 12, 31);
    TSalesVatRegister r;
    ASSERT_TRUE(ReadSalesVatRegister(f, r));
    EXPECT_FALSE(r.recompute);
    ASSERT_EQ(r.rows.size(), 2);
    EXPECT_EQ(S(r.stawka[1] + r.stawka[2]), "22%7%");
    // Two documents at 100 and 22: D1 and D2 count, and D3 of 1 January does not.
    EXPECT_DOUBLE_EQ(r.totals.net[kVatBasic], 200);
    EXPECT_DOUBLE_EQ(r.totals.vat[kVatBasic], 44);
    EXPECT_DOUBLE_EQ(r.totals.net[kVatPreferential], 100);
    EXPECT_DOUBLE_EQ(r.totals.vat[kVatPreferential], 7);
    EXPECT_DOUBLE_EQ(r.totals.Net() + r.totals.Vat(), 381);

    // The printout reads the same documents and shows the same figures.
    InstallSalesRegisterPrints();
    // The print gets the statement and its parameters, not the rows, and reads the documents
    // again; this is why the register keeps its query after the reading.
    TSalesRegisterPrint p;
    p.sql = r.query.sql;
    p.params = r.query.params;
    p.period = "01 gru 2010 - 31 gru 2010";
    p.rateLabels = MakeTag("22%", "2") + MakeTag("7%", "1");
    p.kind = r.kindMode;
    PrintSalesRegister(p);
    const QString pdf = PreviewPdf("sprz");
    const QString text = test::PdfText(pdf);
    // The texts have to appear in this order, so the amounts are tied to the document they stand
    // beside and the closing 381,00 to the total row.
    test::ExpectTextsInOrder(text, {"Rejestr faktur VAT", "za okres 01 gru 2010 - 31 gru 2010", "VAT/1/2010",
                                    "190,50", "50,00", "3,50", "100,00", "22,00", "VAT/2/2010", "RAZEM:", "381,00"});
    EXPECT_FALSE(text.contains("VAT/3/2011"));
    ExpectWordsInsidePage(pdf);
}

// A document whose other-rate lines carry several rates counts the VAT of every one of them, in the
// sales and in the purchase register, read from its lines.
TEST_P(VatRegisters, AnOtherRateGroupOfSeveralRatesKeepsTheVatOfEach) {
    // G1 mixes a taxed and an untaxed label in the other group, by the net method; G2 mixes two
    // taxed ones by the gross method at a rate of 4.
    Doc("G1", "VAT", 1, "20110110", 215);
    Line("IDf", "G1", 1, "5%", 5, 1, 100, 0, "20110110");
    Line("IDf", "G1", 2, "NP", 0, 1, 100, 0, "20110110");
    Line("IDf", "G1", 3, "22%", 22, 1, 10, 0, "20110110");  // an old rate: the month is read from lines
    Doc("G2", "VAT", 2, "20110111", 209, {{"NB", QString("B")}, {"Wal", QString("EUR")}, {"Kurs", 4.0}});
    Line("IDf", "G2", 1, "5%", 5, 1, 0, 105, "20110111");
    Line("IDf", "G2", 2, "4%", 4, 1, 0, 104, "20110111");
    TSalesVatRegister r;
    ASSERT_TRUE(ReadSalesVatRegister(InJanuary2011<TSalesVatFilter>(), r)) << S(LastExecError);
    ASSERT_TRUE(r.recompute);
    ASSERT_EQ(r.rows.size(), 2);
    // 100 at 5% and 100 without VAT make 200 with 5 of VAT. Taking one rate for the whole group
    // would give 10 or 0.
    EXPECT_DOUBLE_EQ(r.rows[0].a.net[kVatOther], 200);
    EXPECT_DOUBLE_EQ(r.rows[0].a.vat[kVatOther], 5);
    // 420 gross holds 20 of VAT and 416 holds 16, which leaves 400 + 400 net.
    EXPECT_DOUBLE_EQ(r.rows[1].a.net[kVatOther], 800);
    EXPECT_DOUBLE_EQ(r.rows[1].a.vat[kVatOther], 36);
    EXPECT_DOUBLE_EQ(r.totals.net[kVatOther], 1000);
    EXPECT_DOUBLE_EQ(r.totals.vat[kVatOther], 41);
    // The other group's 5 + 36 and 2,20 from the "22%" line of 10.
    EXPECT_DOUBLE_EQ(r.totals.Vat(), 43.20);

    // For a purchase the "ZW" line joins the "5%" line in the other group, so a single document
    // shows both the merging and the separate VAT.
    Purchase("Z1", "0", "ZAK", 1, "20110110", 155);
    Line("IDf", "Z1", 1, "5%", 5, 1, 100, 0, "20110110");
    Line("IDf", "Z1", 2, "ZW", 0, 1, 50, 0, "20110110");
    TPurchaseVatRegister p;
    ASSERT_TRUE(ReadPurchaseVatRegister(InJanuary2011<TPurchaseVatFilter>(), p)) << S(LastExecError);
    // The period's labels are taken over the lines of every kind, so G1's "22%" from the sales
    // side is among them here too.
    ASSERT_TRUE(p.recompute);
    ASSERT_EQ(p.rows.size(), 1);
    EXPECT_DOUBLE_EQ(p.totals.net[kVatOther], 150);
    EXPECT_DOUBLE_EQ(p.totals.vat[kVatOther], 5);
}

// Covers the domestic purchases' selection by KI, the correction with a negative quantity, and the
// flags that tell the screen which old-rate rows to show.
TEST_P(VatRegisters, PurchasesAcrossTheChangeAndTheirKinds) {
    Purchase("Z1", "0", "ZAK", 1, "20110110", 280);
    Line("IDf", "Z1", 1, "23%", 23, 1, 100, 0, "20110110");
    Line("IDf", "Z1", 2, "7%", 7, 1, 100, 0, "20110110");
    Line("IDf", "Z1", 3, "ZW", 0, 1, 50, 0, "20110110");
    Purchase("Z2", "K", "KOR", 2, "20110131", -12.3);
    Line("IDf", "Z2", 1, "23%", 23, -1, 10, 0, "20110131");
    Purchase("Z3", "1", "ZAK", 3, "20110115", 500);  // an intra-EU purchase: not here
    Line("IDf", "Z3", 1, "23%", 23, 1, 500, 0, "20110115");
    auto f = InJanuary2011<TPurchaseVatFilter>();
    TPurchaseVatRegister r;
    ASSERT_TRUE(ReadPurchaseVatRegister(f, r)) << S(LastExecError);
    EXPECT_TRUE(r.recompute);
    ASSERT_EQ(r.rows.size(), 2);
    // The correction lowers the group: 100 − 10 = 90, and its VAT 23 − 2,30 = 20,70.
    EXPECT_DOUBLE_EQ(r.totals.net[kVatBasic], 90);
    EXPECT_DOUBLE_EQ(r.totals.vat[kVatBasic], 20.70);
    EXPECT_DOUBLE_EQ(r.totals.net[kVatOldPreferential], 100);
    EXPECT_DOUBLE_EQ(r.totals.vat[kVatOldPreferential], 7);
    // The exempt 50 of Z1 appears under the other class, as purchases have no exempt group of
    // their own.
    EXPECT_DOUBLE_EQ(r.totals.net[kVatOther], 50);
    // The flags follow what the lines contained: a "7%" line was met and a "22%" line was not.
    EXPECT_TRUE(r.showOldPreferential);
    EXPECT_FALSE(r.showOldBasic);
    // Only the corrections; and neither kind.
    f.purchases = false;
    ASSERT_TRUE(ReadPurchaseVatRegister(f, r));
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_DOUBLE_EQ(r.totals.net[kVatBasic], -10);
    EXPECT_DOUBLE_EQ(r.totals.vat[kVatBasic], -2.30);
    f.corrections = false;
    // With both kinds switched off the reading still succeeds and gives an empty register; an
    // empty choice must not turn into no condition at all, nor leave the former rows in place.
    ASSERT_TRUE(ReadPurchaseVatRegister(f, r));
    EXPECT_TRUE(r.rows.isEmpty());
    EXPECT_DOUBLE_EQ(r.totals.Net(), 0);
}

// The two registers are read and then printed from their kept statements, so each sum is checked
// on the screen's side and in the PDF.
TEST_P(VatRegisters, ExportAndFarmerRegistersListTheirDocumentsAndPrintTheSameSums) {
    Doc("E1", "EXP", 1, "20110310", 100, {{"Wal", QString("EUR")}, {"Kurs", 4.1234}, {"NIPx", QString("DE")}});
    Doc("E2", "EXU", 2, "20110315", 50, {{"Wal", QString("USD")}, {"Kurs", 0.0}});
    // Issued on 31 March but with the sale date in April: it stays out of March, which shows that
    // the export month goes by DSp and not by DWy.
    Doc("E3", "EXP", 3, "20110331", 70, {{"DSp", QString("20110401")}});
    TVatExportRegister e;
    ASSERT_TRUE(ReadExportRegister(QDate(2011, 3, 1), {}, e)) << S(LastExecError);
    ASSERT_EQ(e.rows.size(), 2);
    // 100 × 4,1234 = 412,34. The rate has four decimals, so rounding it to two first would give
    // 412,00.
    EXPECT_DOUBLE_EQ(e.rows[0].valued, 412.34);
    EXPECT_DOUBLE_EQ(e.rows[1].valued, 50);  // no rate: valued at 1
    EXPECT_DOUBLE_EQ(e.currencyTotal, 150);
    EXPECT_DOUBLE_EQ(e.valuedTotal, 462.34);
    // The country prefix of NIPx is put before the tax number.
    EXPECT_EQ(S(e.rows[0].nip), "DE111-222-33-44");
    PrintExportSalesRegister(e.query, "mar 2011");
    QString pdf = PreviewPdf("ex");
    // The print shows E2's stored rate as 0,0000 but values it at 50,00, the same rule as on the
    // screen.
    test::ExpectTextsInOrder(test::PdfText(pdf), {"Rejestr Sprzedaży Eksportowej", "za miesiąc mar 2011",
                                                  "Wartość w walucie", "Kurs wyceny", "Wartość po wycenie",
                                                  "EXP/1/2011", "100,00", "EUR", "4,1234", "412,34", "10-03-2011",
                                                  "DE111-222-33-44 00-950, Warszawa Polna 1", "EXU/2/2011",
                                                  "50,00", "USD", "0,0000", "50,00", "Razem :", "150,00",
                                                  "462,34"});
    ExpectWordsInsidePage(pdf);

    // The Inf column holds the farmer's identity document as tags; the print takes its number,
    // issuer and date from there. R1 and R2 share one number in two tables, so rows cannot be told
    // apart by the number.
    Doc("R1", "VRR", 1, "20110310", 107, {{"N4", 100.0}, {"V4", 7.0}, {"Inf", QString("<dow>ABC123</dow><prz>Wójt</prz><dn>2005-01-02</dn>")}});
    Doc("R2", "VRR", 1, "20110320", 53.5, {{"N4", 50.0}, {"V4", 3.5}}, "dok");
    Doc("R3", "VRR", 2, "20110321", 99, {{"N4", 90.0}, {"V4", 9.0}, {"Anul", QString("T")}}, "dok");
    TVatFarmerRegister rr;
    ASSERT_TRUE(ReadFarmerRegister(QDate(2011, 3, 1), QDate(2011, 3, 31), rr)) << S(LastExecError);
    ASSERT_EQ(rr.rows.size(), 2);
    EXPECT_EQ(S(rr.rows[0].nrR + " " + rr.rows[1].nrR), "VRR/1/2011 VRR/1/2011");
    // Joins the two tables: 100 + 50 net and 7 + 3,50 VAT. The cancelled R3 would add 90 and 9.
    EXPECT_DOUBLE_EQ(rr.net, 150);
    EXPECT_DOUBLE_EQ(rr.vat, 10.50);
    PrintFarmerInvoiceRegister(rr.invoices, rr.stockDocs, "01 mar 2011 - 31 mar 2011");
    pdf = PreviewPdf("rr");
    test::ExpectTextsInOrder(test::PdfText(pdf), {"Rejestr faktur VAT RR", "za okres 01 mar 2011 - 31 mar 2011",
                                                  "Dane rolnika ryczałtowego", "VRR/1/2011", "nr. dow. ABC123",
                                                  "107,00", "100,00", "7,00", "10.03.2011", "wydany Wójt",
                                                  "dnia 2005-01-02", "VRR/1/2011", "53,50", "50,00", "3,50",
                                                  "RAZEM:", "160,50", "150,00", "10,50"});
    ExpectWordsInsidePage(pdf);
}

// Three registers with their own rules for what counts: reduced-rate amounts, margins that may be
// negative, and purchases without an exchange rate.
TEST_P(VatRegisters, InternalMarginAndImportRegisters) {
    Doc("W1", "VWE", 1, "20110305", 133.6, {{"N2", 100.0}, {"V2", 23.0}, {"N4", 10.0}, {"V4", 0.6}});
    TVatInternalRegister w;
    ASSERT_TRUE(ReadInternalRegister(QDate(2011, 3, 1), QDate(2011, 3, 31), w)) << S(LastExecError);
    ASSERT_EQ(w.rows.size(), 1);
    // The totals are the rows' sums, the reduced rate's amounts included.
    EXPECT_DOUBLE_EQ(w.rows[0].Net(), 110);
    EXPECT_DOUBLE_EQ(w.Net(), 110);
    // 23 from the basic rate and 0,60 from the class-4 amounts.
    EXPECT_DOUBLE_EQ(w.Vat(), 23.60);

    Doc("M1", "RMA", 1, "20110305", 200, {{"KoszVM", 150.0}, {"Przedp", 9.35}, {"Drozl", QString("23%")}});
    Doc("M2", "VMA", 2, "20110306", 100, {{"KoszVM", 130.0}, {"Przedp", 0.0}, {"Drozl", QString("23%")}});
    Doc("M3", "RMA", 3, "20110307", 500, {{"KoszVM", 1.0}, {"RejPAR", QString("PAR/1")}});
    TVatMarginRegister m;
    // "--> Wszystkie" is the list's entry for all registers; it must set no condition, as no
    // document has it as its Rej. M3, issued for a receipt, is left out.
    ASSERT_TRUE(ReadMarginRegister(QDate(2011, 3, 1), QDate(2011, 3, 31), "--> Wszystkie", m)) << S(LastExecError);
    ASSERT_EQ(m.rows.size(), 2);
    // A sale below cost keeps its negative margin, and it lowers the sum: 50 − 30 = 20. Cutting it
    // to zero would give 50.
    EXPECT_DOUBLE_EQ(m.rows[1].Margin(), -30);
    EXPECT_DOUBLE_EQ(m.wart, 300);
    EXPECT_DOUBLE_EQ(m.cost, 280);
    EXPECT_DOUBLE_EQ(m.margin, 20);
    // Taken from the stored Przedp of each document, 9,35 and 0, and not from the summed margin,
    // whose 20 would give a smaller VAT.
    EXPECT_DOUBLE_EQ(m.vat, 9.35);
    PrintMarginRegister(m.query, "01 mar 2011 - 31 mar 2011");
    const QString pdf = PreviewPdf("vm");
    test::ExpectTextsInOrder(test::PdfText(pdf), {"Rejestr Faktur VAR Marża", "za okres 01 mar 2011 - 31 mar 2011",
                                                  "RMA/1/2011", "150,00", "200,00", "50,00", "23%", "9,35",
                                                  "VMA/2/2011", "130,00", "100,00", "-30,00", "Razem", "280,00",
                                                  "300,00", "20,00", "9,35"});
    ExpectWordsInsidePage(pdf);

    Purchase("I1", "1", "ZAK", 1, "20110305", 100, {{"Wal", QString("EUR")}, {"Kurs", 4.5}});
    // The NULL rate must not be taken as 1 here, unlike in the export register: the document is
    // listed and reported, but not converted.
    Purchase("I2", "1", "ZAK", 2, "20110306", 10, {{"Wal", QString("EUR")}, {"Kurs", QVariant()}});
    Purchase("I3", "2", "ZAK", 3, "20110307", 200, {{"Wal", QString("USD")}, {"Kurs", 3.9}});
    Purchase("I4", "1", "KOR", 4, "20110308", 50, {{"Wal", QString("EUR")}, {"Kurs", 4.5}});
    Purchase("I5", "0", "ZAK", 5, "20110309", 50);
    TVatImportRegister i;
    ASSERT_TRUE(ReadImportRegister(QDate(2011, 3, 1), {}, 1, i)) << S(LastExecError);
    ASSERT_EQ(i.rows.size(), 2);
    EXPECT_DOUBLE_EQ(i.homeTotal, 450);
    // The currency total still counts I2, 100 + 10, while the home total is 100 × 4,5 alone. The
    // correction I4 and the domestic I5 are in neither.
    EXPECT_DOUBLE_EQ(i.currencyTotal, 110);
    EXPECT_EQ(S(i.missingRates.join(",")), "ZK/2");
    // Reads kind 2 into the same object; the list of missing rates has to be emptied along with
    // the rows.
    ASSERT_TRUE(ReadImportRegister(QDate(2011, 3, 1), {}, 2, i));
    ASSERT_EQ(i.rows.size(), 1);
    EXPECT_DOUBLE_EQ(i.homeTotal, 780);
    EXPECT_TRUE(i.missingRates.isEmpty());
}

// The fractional quantities check that a line is sorted by sign and not by being at least one
// whole unit.
TEST_P(VatRegisters, AdvanceAndFinalStatementsCountEveryQuantityBySign) {
    Doc("K1", "VKO", 1, "20110310", 1230, {{"NrR", QString("FK/1")}, {"N2", 1000.0}});
    Line("IDf", "K1", 1, "23%", 23, 1, 1000, 1230, "20110310");
    Line("IDf", "K1", 2, "23%", 23, -1, 500, 615, "20110310");
    Line("IDf", "K1", 3, "23%", 23, 0.3, 81.30, 100, "20110310");
    Line("IDf", "K1", 4, "23%", 23, -0.2, 40.65, 50, "20110310");
    Line("IDf", "K1", 5, "23%", 23, 5, 1, 1, "20110310", "T");
    Doc("A1", "VZA", 1, "20110201", 615, {{"NrR", QString("FZ/1")}, {"RejVKO", QString("FK/1")}, {"N2", 500.0}});
    Doc("A2", "VZA", 2, "20110202", 100, {{"NrR", QString("FZ/2")}, {"NrK", QString("x")}});
    TVatFinalStatement k;
    ASSERT_TRUE(ReadFinalStatement(QDate(2011, 3, 1), QDate(2011, 3, 31), {}, k)) << S(LastExecError);
    ASSERT_EQ(k.rows.size(), 1);
    // 1 × 1230 + 0,3 × 100 = 1260, and −1 × 615 − 0,2 × 50 = −625. The deducted advances keep
    // their minus sign. The cancelled line would add 5.
    EXPECT_DOUBLE_EQ(k.rows[0].transaction, 1260);
    EXPECT_DOUBLE_EQ(k.rows[0].advance, -625);
    EXPECT_EQ(S(k.rows[0].advances.join(",")), "FZ/1");
    TVatAdvanceStatement a;
    ASSERT_TRUE(ReadAdvanceStatement(QDate(2011, 1, 1), QDate(2011, 3, 31), false, {}, a));
    EXPECT_EQ(a.rows.size(), 2);
    // A2 has no net amount in its header, so it is listed but adds nothing to the 500 of A1.
    EXPECT_DOUBLE_EQ(a.net, 500);
    // "tylko nierozliczone": the advances no final invoice settled, whatever their NrK.
    ASSERT_TRUE(ReadAdvanceStatement(QDate(2011, 1, 1), QDate(2011, 3, 31), true, {}, a));
    ASSERT_EQ(a.rows.size(), 1);
    // A1 names FK/1 as its final invoice and drops out; A2 stays although its NrK is filled.
    EXPECT_EQ(S(a.rows[0].nrR), "FZ/2");
}

// The advances listed at each final invoice are those of the plain statement settled by its
// number, in their register's order: several of one invoice in registers and numbers out of order,
// numbers with quotes, backslashes and a Polish letter, a cancelled advance and an invoice of
// another kind naming the number left out, an advance of an invoice outside the period or of
// another client not listed, an invoice settling none.
TEST_P(VatRegisters, TheFinalInvoicesAdvancesAreThoseOfThePlainStatement) {
    // K3 belongs to another client and K4 lies a day after the period, so each is left out by a
    // different condition. K5 has no advances and must come back with an empty list.
    const struct {
        const char* id;
        const char* number;
        const char* day;
        const char* alias;
    } invoices[] = {{"K1", "FK/1/2011", "20110301", "KLIENT"}, {"K2", "FK \"2\" \\ Łódź", "20110331", "KLIENT"},
                    {"K3", "FK/3/2011", "20110315", "INNY"},   {"K4", "FK/4/2011", "20110401", "KLIENT"},
                    {"K5", "FK/5/2011", "20110320", "KLIENT"}};
    int n = 0;
    for (const auto& i : invoices) {
        Doc(i.id, "VKO", ++n, i.day, 100, {{"NrR", QString::fromUtf8(i.number)}, {"Alias", QString(i.alias)}});
        ASSERT_FALSE(HasFatalFailure());
    }
    // For FK/1/2011 the expected order is A3, A2, A1: register AZ comes before FZ whatever the
    // numbers, then 1 before 3. A4 is cancelled and A5 is of another kind, although both name the
    // invoice.
    const struct {
        const char* id;
        const char* typ;
        const char* rej;
        int nr;
        const char* settles;
        const char* anul;
    } advances[] = {{"A1", "VZA", "FZ", 3, "FK/1/2011", "N"}, {"A2", "VZA", "FZ", 1, "FK/1/2011", "N"},
                    {"A3", "VZA", "AZ", 9, "FK/1/2011", "N"}, {"A4", "VZA", "FZ", 2, "FK/1/2011", "T"},
                    {"A5", "VAT", "FZ", 4, "FK/1/2011", "N"}, {"A6", "VZA", "FZ", 5, "FK \"2\" \\ Łódź", "N"},
                    {"A7", "VZA", "FZ", 6, "FK/3/2011", "N"}, {"A8", "VZA", "FZ", 7, "FK/4/2011", "N"}};
    for (const auto& a : advances) {
        Doc(a.id, a.typ, a.nr, "20110201", 10,
            {{"NrR", QString(a.id) + "/Z"}, {"Rej", QString(a.rej)}, {"RejVKO", QString::fromUtf8(a.settles)},
             {"Anul", QString(a.anul)}});
        ASSERT_FALSE(HasFatalFailure());
    }
    // The empty alias means no condition on the client; it lists K3 as well, which explains 4 rows
    // against 3.
    for (const char* alias : {"", "KLIENT"}) {
        SCOPED_TRACE(alias);
        TVatFinalStatement k;
        ASSERT_TRUE(ReadFinalStatement(QDate(2011, 3, 1), QDate(2011, 3, 31), alias, k)) << S(LastExecError);
        ASSERT_EQ(k.rows.size(), *alias ? 3 : 4);
        for (const TVatFinalRow& r : k.rows) {
            SCOPED_TRACE(S(r.nrR));
            QStringList plain;
            TDataSet ds;
            // Asks for one invoice's advances at a time, with the number as a parameter, so quotes
            // and backslashes cannot disturb the yardstick.
            ASSERT_TRUE(OpenQuery(ds, "SELECT NrR FROM " + Tab("faktury") +
                                          " WHERE Typ = ? AND Anul <> ? AND RejVKO = ? ORDER BY Rej, Nr, ID",
                                  {QString("VZA"), QString("T"), r.nrR}));
            for (; !ds.Eof(); ds.Next()) plain << ds.Str("NrR");
            EXPECT_EQ(r.advances, plain);
        }
        // Fixes the order in plain text as well, in case both statements sorted alike but wrongly.
        // K1 is the first row because it has the earliest date.
        EXPECT_EQ(S(k.rows[0].advances.join(" ")), "A3/Z A2/Z A1/Z");
    }
}

// The final invoices' sums of their lines by the quantity's sign: those of the plain statement's
// lines (the lines of the period's final invoices of the client), each line's gross rounded and
// summed as the program rounds, whatever the lines of other kinds, periods, clients and cancelled
// ones; an invoice in euro takes its deducted advances at its rate rounded once, an invoice
// without lines 0.
TEST_P(VatRegisters, TheFinalInvoicesSumsAreThoseOfThePlainStatementsLines) {
    // K1 and K2 lie on the first and last day of March. K3 to K4 fail one condition each, the
    // period and the cancellation, and F1 fails the kind.
    Doc("K1", "VKO", 1, "20110301", 100);
    Doc("K2", "VKO", 2, "20110331", 100, {{"Alias", QString("INNY")}});
    Doc("K3", "VKO", 3, "20110401", 100);
    Doc("K4", "VKO", 4, "20110315", 100, {{"Anul", QString("T")}});
    Doc("K5", "VKO", 5, "20110320", 100, {{"Wal", QString("EUR")}, {"Kurs", 4.3215}});
    // On the same day as K5 and with a higher number, but in register AB, so it must come before
    // K5. It has no lines and has to stay in the list with sums of 0.
    Doc("K6", "VKO", 6, "20110320", 0, {{"Rej", QString("AB")}});
    Doc("F1", "VAT", 1, "20110310", 100);
    Line("IDf", "K1", 1, "23%", 23, 1, 10, 12.3, "20110301");
    Line("IDf", "K1", 2, "23%", 23, -2, 5, 6.15, "20110301");
    Line("IDf", "K1", 3, "23%", 23, 1, 7, 8.61, "20110301", "T");
    // Both factors need rounding before the product: 0,3335 becomes 0,334 and 1,005 becomes 1,01,
    // which gives 0,34.
    Line("IDf", "K1", 4, "8%", 8, 0.3335, 1, 1.005, "20110301");
    // A quantity of 0 with a high price: it belongs to neither sum, and would be plain to see in
    // either.
    Line("IDf", "K1", 5, "zw", 0, 0, 1, 99, "20110301");
    Line("IDf", "K2", 1, "8%", 8, 3, 1, 1.08, "20110331");
    Line("IDf", "K3", 1, "23%", 23, 4, 1, 1.23, "20110401");
    Line("IDf", "K4", 1, "23%", 23, 5, 1, 1.23, "20110315");
    Line("IDf", "K5", 1, "5%", 5, 7, 3.33, 3.4965, "20110320");
    Line("IDf", "K5", 2, "23%", 23, -1.5, 8.13, 9.999, "20110320");
    Line("IDf", "K5", 3, "np", 0, -0.125, 4, 4.005, "20110320");
    Line("IDf", "F1", 1, "23%", 23, 6, 1, 1.23, "20110310");
    struct Case {
        QDate from, to;
        const char* alias;
        const char* numbers;
    };
    // The third period begins on the day the first one ends, so K2 has to appear in both. The last
    // has no invoices, where the reading must still succeed.
    const Case cases[] = {
        {QDate(2011, 3, 1), QDate(2011, 3, 31), "", "VKO/1/2011 VKO/6/2011 VKO/5/2011 VKO/2/2011"},
        {QDate(2011, 3, 1), QDate(2011, 3, 31), "KLIENT", "VKO/1/2011 VKO/6/2011 VKO/5/2011"},
        {QDate(2011, 3, 31), QDate(2011, 4, 30), "", "VKO/2/2011 VKO/3/2011"},
        {QDate(2011, 5, 1), QDate(2011, 5, 31), "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(S(c.from.toString(Qt::ISODate) + " " + c.alias));
        // The condition is used twice, for the invoices and inside the subquery for their lines.
        // The parameters are bound by position, so the alias has to be added between the dates and
        // the cancellation mark, just as in the text.
        QString where = "Typ = ? AND DWy >= ? AND DWy <= ?";
        QVariantList params{QString("VKO"), c.from.toString("yyyyMMdd"), c.to.toString("yyyyMMdd")};
        if (*c.alias) {
            where += " AND Alias = ?";
            params << QString(c.alias);
        }
        where += " AND Anul <> ?";
        params << QString("T");
        // The plain statements' invoices in order and their lines summed line by line.
        QStringList numbers;
        QHash<QString, QString> numberOf;
        QHash<QString, double> rate;
        TDataSet docs;
        ASSERT_TRUE(OpenQuery(docs, "SELECT * FROM " + Tab("faktury") + " WHERE " + where + " ORDER BY DWy, Rej, Nr, ID",
                              params));
        for (; !docs.Eof(); docs.Next()) {
            numbers << docs.Str("NrR");
            numberOf[docs.Str("ID")] = docs.Str("NrR");
            // The rate is rounded to four decimals once, before it multiplies anything.
            rate[docs.Str("NrR")] = RoundTo(4, docs.Float("Kurs"));
        }
        EXPECT_EQ(S(numbers.join(" ")), c.numbers);
        QHash<QString, double> pos, neg;
        TDataSet lines;
        // The line's own cancellation mark stands before the subquery in the text, so its
        // parameter goes ahead of the invoices' ones.
        ASSERT_TRUE(OpenQuery(lines, "SELECT IDf, il, CB FROM " + Tab("spec") + " WHERE Anul <> ? AND IDf IN (SELECT ID FROM " +
                                         Tab("faktury") + " WHERE " + where + ")",
                              QVariantList{QString("T")} + params));
        for (; !lines.Eof(); lines.Next()) {
            const QString nr = numberOf.value(lines.Str("IDf"));
            const double il = RoundTo(3, lines.Float("il"));
            // The order of rounding is part of the rule: price to the grosz, quantity to three
            // decimals, then the product to the grosz.
            const double gross = RoundTo(2, RoundTo(2, lines.Float("CB")) * il);
            // The running sum is rounded after each addition to keep binary remainders from
            // building up. A quantity of 0 passes both conditions by.
            if (il > 0) pos[nr] = RoundTo(2, pos[nr] + gross);
            if (il < 0) neg[nr] = RoundTo(2, neg[nr] + gross);
        }
        TVatFinalStatement k;
        ASSERT_TRUE(ReadFinalStatement(c.from, c.to, c.alias, k)) << S(LastExecError);
        // Has to be an ASSERT, since the loop below uses one index for both lists.
        ASSERT_EQ(k.rows.size(), numbers.size());
        double transaction = 0, advance = 0, advanceHome = 0;
        for (qsizetype i = 0; i < numbers.size(); ++i) {
            const TVatFinalRow& r = k.rows[i];
            SCOPED_TRACE(S(r.nrR));
            EXPECT_EQ(r.nrR, numbers[i]);
            // An invoice without lines has no entry in the hashes; value() then gives 0, which is
            // what the reading must return.
            EXPECT_DOUBLE_EQ(r.transaction, pos.value(r.nrR));
            EXPECT_DOUBLE_EQ(r.advance, neg.value(r.nrR));
            // The conversion is applied to the finished sum and not to each line; a missing rate
            // counts as 1.
            const double home = RoundTo(2, neg.value(r.nrR) * (rate[r.nrR] > 0 ? rate[r.nrR] : 1));
            EXPECT_DOUBLE_EQ(r.advanceHome, home);
            transaction = RoundTo(2, transaction + pos.value(r.nrR));
            advance = RoundTo(2, advance + neg.value(r.nrR));
            advanceHome = RoundTo(2, advanceHome + home);
        }
        EXPECT_DOUBLE_EQ(k.transaction, transaction);
        EXPECT_DOUBLE_EQ(k.advance, advance);
        EXPECT_DOUBLE_EQ(k.advanceHome, advanceHome);
    }
    // The rounding the sums went through: 1.005 to 1.01 times 0.334, 3.4965 to 3.50 times 7,
    // 9.999 to 10.00 times -1.5 and 4.005 to 4.01 times -0.125.
    TVatFinalStatement k;
    ASSERT_TRUE(ReadFinalStatement(QDate(2011, 3, 1), QDate(2011, 3, 31), {}, k));
    ASSERT_EQ(k.rows.size(), 4);
    // 12,30 + 0,34 for K1. The rows follow the order asserted above: K1, K6, K5, K2.
    EXPECT_DOUBLE_EQ(k.rows[0].transaction, 12.64);
    EXPECT_DOUBLE_EQ(k.rows[0].advance, -12.3);
    EXPECT_DOUBLE_EQ(k.rows[1].transaction, 0);
    // For K5, 7 × 3,50 = 24,50. The deductions are −15,00 and −0,50 (−0,50125 rounded), together
    // −15,50, and at 4,3215 that is −66,98.
    EXPECT_DOUBLE_EQ(k.rows[2].transaction, 24.5);
    EXPECT_DOUBLE_EQ(k.rows[2].advance, -15.5);
    EXPECT_DOUBLE_EQ(k.rows[2].advanceHome, -66.98);
}

// Each row of a register's screen statement beside the same columns of the whole rows of its plain
// statement, in their order.
void ExpectColumnsOfWholeRows(const TRegisterSql& shown, const TRegisterSql& whole, int rows,
                              const QStringList& own = {}) {
    // Walks the two results side by side, so the statements must agree in order as well as in
    // content. The caller's own list names columns the screen's statement works out itself, which
    // the plain rows do not have.
    TDataSet s, w;
    ASSERT_TRUE(OpenQuery(s, shown.sql, shown.params)) << S(LastExecError);
    ASSERT_TRUE(OpenQuery(w, whole.sql, whole.params)) << S(LastExecError);
    const QSqlRecord columns = s.Record(), all = w.Record();
    int n = 0;
    for (; !s.Eof() && !w.Eof(); s.Next(), w.Next(), ++n)
        for (int c = 0; c < columns.count(); ++c) {
            if (own.contains(columns.fieldName(c), Qt::CaseInsensitive)) continue;
            // The column is looked up by name because its place differs: the whole rows hold more
            // columns than the screen's.
            const int at = all.indexOf(columns.fieldName(c));
            ASSERT_GE(at, 0) << S(columns.fieldName(c));
            EXPECT_EQ(s.Field(c), w.Field(at)) << "row " << n << " " << S(columns.fieldName(c));
        }
    // The loop ends with the shorter result; this shows that the other one ended at the same row.
    // The count after it keeps two empty results from passing.
    EXPECT_TRUE(s.Eof() && w.Eof());
    EXPECT_EQ(n, rows);
}

// The registers' screens read the columns they show of the documents the whole rows' statement
// (the printout's) reads, row for row: the period's first and last day in, a day either side and a
// cancelled document out, registers and numbers out of order, a document in euro.
TEST_P(VatRegisters, TheScreensReadTheirColumnsOfThePlainStatementsRows) {
    // Writes the same six documents for a given kind and table: three that belong to March and
    // three that do not. For purchases the second argument is the KI and not the document's kind.
    const auto documents = [this](const QString& prefix, const QString& typ, const QString& table) {
        const bool purchase = table == "zakupy";
        const auto more = [&](const char* rej, Row extra) {
            extra.append({"Rej", QString(rej)});
            return extra;
        };
        struct Item {
            int nr;
            const char* day;
            const char* rej;
            const char* anul;
            bool euro;
        };
        // The first two are the bounds of the month, written out of order; number 2 is in register
        // AB and has to come first. Numbers 4 and 5 lie a day outside, and 6 is cancelled.
        const Item items[] = {{3, "20110301", "FV", "N", false}, {1, "20110331", "FV", "N", true},
                              {2, "20110315", "AB", "N", false}, {4, "20110228", "FV", "N", false},
                              {5, "20110401", "FV", "N", false}, {6, "20110310", "FV", "T", false}};
        for (const Item& i : items) {
            Row r = more(i.rej, {{"DSp", QString(i.day)}, {"Anul", QString(i.anul)}, {"N2", 100.0}, {"V2", 23.0},
                                 {"N4", 10.0}, {"V4", 0.8}});
            if (i.euro) r << Row{{"Wal", QString("EUR")}, {"Kurs", 4.3215}};
            const QString id = prefix + QString::number(i.nr);
            if (purchase)
                Purchase(id, typ, "ZAK", i.nr, i.day, 123 + i.nr,
                         {{"Rej", QString(i.rej)}, {"Anul", QString(i.anul)}, {"N2", 100.0}, {"V2", 23.0},
                          {"Wal", QString(i.euro ? "EUR" : "PLN")}, {"Kurs", i.euro ? 4.3215 : 1.0}});
            else
                Doc(id, typ, i.nr, i.day, 123 + i.nr, r, table);
            if (HasFatalFailure()) return;
        }
    };
    // The prefix keeps the keys apart, since several kinds share one table and the same numbers.
    // The kinds lie side by side in it, so each statement also has to leave the others out.
    for (const auto& [prefix, typ, table] : {std::tuple{"E", "EXP", "faktury"}, {"W", "VWE", "faktury"},
                                             {"M", "VMA", "faktury"}, {"R", "VRR", "faktury"}, {"D", "VRR", "dok"},
                                             {"A", "VZA", "faktury"}, {"K", "VKO", "faktury"},
                                             {"P", "0", "zakupy"}, {"C", "K", "zakupy"}, {"I", "1", "zakupy"}}) {
        documents(prefix, typ, table);
        ASSERT_FALSE(HasFatalFailure());
    }
    const QDate from(2011, 3, 1), to(2011, 3, 31);
    TVatExportRegister e;
    ASSERT_TRUE(ReadExportRegister(from, {}, e)) << S(LastExecError);
    ExpectColumnsOfWholeRows(e.shown, e.query, 3);
    TVatInternalRegister w;
    ASSERT_TRUE(ReadInternalRegister(from, to, w)) << S(LastExecError);
    ExpectColumnsOfWholeRows(w.shown, w.query, 3);
    TVatMarginRegister m;
    // Reads with the entry for all registers, so the rows of both AB and FV take part.
    ASSERT_TRUE(ReadMarginRegister(from, to, "--> Wszystkie", m)) << S(LastExecError);
    ExpectColumnsOfWholeRows(m.shown, m.query, 3);
    TVatFarmerRegister rr;
    ASSERT_TRUE(ReadFarmerRegister(from, to, rr)) << S(LastExecError);
    ExpectColumnsOfWholeRows(rr.shownInvoices, rr.invoices, 3);
    ExpectColumnsOfWholeRows(rr.shownStockDocs, rr.stockDocs, 3);
    EXPECT_EQ(rr.rows.size(), 6);
    TPurchaseVatRegister p;
    ASSERT_TRUE(ReadPurchaseVatRegister({from, to, {}, true, true}, p)) << S(LastExecError);
    // Six rows, because the register takes the domestic purchases (P) and the corrections (C),
    // three of each; the intra-EU ones (I) belong to the import register below.
    ExpectColumnsOfWholeRows(p.shown, p.query, 6);
    TVatImportRegister i;
    ASSERT_TRUE(ReadImportRegister(from, {}, 1, i)) << S(LastExecError);
    ExpectColumnsOfWholeRows(i.shown, i.query, 3);
    // The statements of advance and final invoices against the plain statement of their period.
    const auto plain = [&](const char* typ, const char* order) {
        return TRegisterSql{"SELECT * FROM " + Tab("faktury") + " WHERE Typ = ? AND DWy >= ? AND DWy <= ? AND Anul "
                                                                "<> ? ORDER BY " + QString(order),
                            {QString(typ), QString("20110301"), QString("20110331"), QString("T")}};
    };
    ExpectColumnsOfWholeRows(AdvanceStatementSql(from, to, false, {}), plain("VZA", "Rej, Nr, ID"), 3);
    // Pos and Neg are sums over the lines and not columns of `faktury`, hence the exception.
    ExpectColumnsOfWholeRows(FinalInvoicesSql(from, to, {}), plain("VKO", "DWy, Rej, Nr, ID"), 3,
                             {"Pos", "Neg"});
    // The screens' figures of the euro document: valued at its rate to the grosz.
    ASSERT_EQ(e.rows.size(), 3);
    // Number 1 is the second row, after number 2 of register AB. Its value is 123 + 1 = 124 euro.
    EXPECT_EQ(S(e.rows[1].nrR), "EXP/1/2011");
    EXPECT_DOUBLE_EQ(e.rows[1].valued, RoundTo(2, 124 * 4.3215));
    // 124 × 4,3215 = 535,866, rounded to 535,87 before it is added to the 126 and 125 of the two
    // documents in PLN: 786,87 in all.
    EXPECT_DOUBLE_EQ(e.valuedTotal, RoundTo(2, 126 + RoundTo(2, 124 * 4.3215) + 125));
}

// These prints get their rows and totals as tagged texts instead of a statement, so the test
// writes no documents and expects back the very figures it passed in.
TEST_P(VatRegisters, TheSalesSummariesPrintTheirRowsAndTotals) {
    PrintSalesSummary({MakeTag("01.03.2011", "dw") + MakeTag("01.03.2011", "dwp") + MakeTag("FV/1", "fak") +
                       MakeTag("100,00", "w20") + MakeTag("0,00", "w17") + MakeTag("0,00", "w8") +
                       MakeTag("0,00", "w5") + MakeTag("50,00", "w3") + MakeTag("150,00", "wa") +
                       MakeTag("21,50", "pod")},
                      MakeTag("marzec 2011", "data") + MakeTag("150,00", "swa") + MakeTag("21,50", "spod"), true);
    QString pdf = PreviewPdf("rycz");
    test::ExpectTextsInOrder(test::PdfText(pdf), {"Zestawienie sprzedaży", "Hurtownia Zębatka", "marzec 2011",
                                                  "Nr faktury", "8,5%", "wystawienia", "podatku", "FV/1", "100,00",
                                                  "50,00", "150,00", "21,50", "Razem :", "150,00", "21,50",
                                                  "Strona 1 z 1"});
    ExpectWordsInsidePage(pdf);
    // The day's row and the totals carry the same figures, so the ordered list expects them twice,
    // before and after "Razem :".
    PrintDailySales({MakeTag("01.03.2011", "dw") + MakeTag("3", "il") + MakeTag("100,00", "wn") + MakeTag("123,00", "wb")},
                    MakeTag("marzec 2011", "data") + MakeTag("3", "si") + MakeTag("100,00", "swn") +
                        MakeTag("123,00", "swb"),
                    true);
    pdf = PreviewPdf("spdz");
    test::ExpectTextsInOrder(test::PdfText(pdf), {"Sprzedaż dzienna", "liczba dok.", "Wartość brutto",
                                                  "01.03.2011", "3", "100,00", "123,00", "Razem :", "3", "100,00",
                                                  "123,00"});
    ExpectWordsInsidePage(pdf);
    // One tag string makes one row; the quantity and prices multiply out to the row's values, 2 ×
    // 5,00 = 10,00 and 2 × 6,15 = 12,30.
    PrintDailySalesByItem({MakeTag("FV/1", "do") + MakeTag("01.03.2011", "da") + MakeTag("T1", "kod") +
                           MakeTag("Śruba M6", "na") + MakeTag("2", "il") + MakeTag("5,00", "cn") +
                           MakeTag("6,15", "cb") + MakeTag("10,00", "wn") + MakeTag("12,30", "wb")},
                          MakeTag("marzec 2011", "data") + MakeTag("10,00", "swn") + MakeTag("12,30", "swb"), true);
    pdf = PreviewPdf("asort");
    test::ExpectTextsInOrder(test::PdfText(pdf), {"Sprzedaż dzienna", "Nazwa towaru / usługi", "FV/1",
                                                  "Śruba M6", "5,00", "6,15", "10,00", "12,30", "Razem :", "10,00",
                                                  "12,30"});
    ExpectWordsInsidePage(pdf);
    // Here the row list is empty and everything comes from the totals' tags: 1000.00 documented
    // and 234.50 undocumented make 1234.50. The amounts have a dot and are printed as given.
    PrintDailyUndocumentedSales({}, MakeTag("01.03.2011", "data") + MakeTag("Paragony", "rej") + MakeTag("1", "nr1") +
                                        MakeTag("9", "nr2") + MakeTag("1000.00", "p20") + MakeTag("1000.00", "sp") +
                                        MakeTag("234.50", "u3") + MakeTag("234.50", "su") + MakeTag("1000.00", "s20") +
                                        MakeTag("234.50", "s3") + MakeTag("1234.50", "s"),
                                true);
    pdf = PreviewPdf("ryczdz");
    const QString text = test::PdfText(pdf);
    // The seller's lines come from the sample firm set up by the fixture. The amount in words is
    // worked out with the program's own function, so the test does not repeat its wording.
    test::ExpectTextsInOrder(text, {"Hurtownia Zębatka", "Kraków, 01.03.2011", "NIP 677-00-11-222 Regon 123456789",
                                    "Dzienne Zestawienie Sprzedaży Nieudokumentowanej nr Paragony",
                                    "Sprzedaż udokumentowana", "Rodzaj", "Od nr:", "Do nr:", "20%", "Razem",
                                    "Paragony", "1", "9", "1000.00", "Sprzedaż nieudokumentowana ( utarg )",
                                    "234.50", "Razem ( kwota przychodu wg stawek )", "1234.50",
                                    AmountInWords("PLN", 1234.50), "Sporządził", "Zatwierdził"});
    ExpectWordsInsidePage(pdf);
    // Without a REGON the seller's line ends at the tax number.
    EnsureFPreview().Firm.Reg.clear();
    PrintDailyUndocumentedSales({}, MakeTag("1234.50", "s"), true);
    EXPECT_FALSE(test::PdfText(PreviewPdf("ryczdz2")).contains("Regon"));
}

// Runs the TEST_P cases for each engine and puts the engine into the test's name, so a failure
// tells which database it came from.
INSTANTIATE_TEST_SUITE_P(Engines, VatRegisters, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
