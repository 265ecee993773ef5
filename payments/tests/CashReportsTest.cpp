// The reports of a channel on every engine: numbering by the payments' template per year or per
// month, the closing balance carried into the next report, the new cash report closing the open
// ones, the recount of a period, the question on a number out of sequence, and the right to
// delete.
#include <QDate>

#include "payments/CashPayments.h"
#include "payments/CashReports.h"
#include "payments/tests/PaymentTestBase.h"

namespace trovela {
namespace {

using test::S;

class CashReportsTest : public test::PaymentDbTest {
  protected:
    void SetUp() override {
        PaymentDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        RightKA2 = RightKA3 = "T";
    }
    void TearDown() override {
        RightKA2 = RightKA3 = "";
        PaymentDbTest::TearDown();
    }
    ReportEntry Entry(const QString& from, const QString& to, double sp = 0,
                      const QString& channel = "K") {
        ReportEntry e;
        e.channel = channel;
        e.rej = ReportRegisterKind(channel);
        e.dateFrom = from;
        e.dateTo = to;
        e.sp = sp;
        return e;
    }
    void AddPayment(const QString& id, const QString& kb, const QString& ki, const QString& date,
                    double wart, const QString& rapK = {}) {
        ASSERT_EQ(InsertRow("platn", {{"ID", id},
                                      {"KB", kb},
                                      {"Ki", ki},
                                      {"Data", date},
                                      {"Wart", wart},
                                      {"RapK", rapK},
                                      {"Akt", QString("T")},
                                      {"Anul", QString("N")},
                                      {"Wers", 0}}),
                  1);
    }
};

TEST_P(CashReportsTest, NumbersRunPerYearOrMonthByTheTemplate) {
    struct Case {
        QString setting, pattern;
        QStringList dates, numbers;
    };
    for (const Case& c : std::vector<Case>{
             {"R", "", {"20241230", "20250102", "20250203"}, {"RK/1/2024", "RK/1/2025", "RK/2/2025"}},
             {"M", "<REJ>/<NR>/<MC>/<ROK>", {"20250102", "20250115", "20250203"},
              {"RK/1/01/2025", "RK/2/01/2025", "RK/1/02/2025"}}}) {
        SCOPED_TRACE(S(c.setting));
        ExecSql("DELETE FROM " + Tab("rapkb"));
        test::SetSetting("UKREJKP", c.setting);
        test::SetSetting("REJESTRKP", c.pattern);
        QStringList got;
        for (const QString& d : c.dates) {
            ReportEntry e = Entry(d, d);
            e.nr = NextReportNumber("K", "RK", d).nr;
            const ReportResult r = SaveNewReport(e);
            ASSERT_TRUE(r) << S(r.error + r.question);
            got << r.nrR;
        }
        EXPECT_EQ(got, c.numbers);
        // Only the newest cash report of the register stays open.
        EXPECT_EQ(Count("rapkb", "Wsk = ?", {"o"}), 1);
    }
}

TEST_P(CashReportsTest, ClosingIsOpeningPlusReceiptsLessPayoutsAndIsCarriedOn) {
    ReportEntry e = Entry("20240501", "20240531", 100);
    ReportResult r = SaveNewReport(e);
    ASSERT_TRUE(r) << S(r.error + r.question);
    // Payments bound to it by the one rule.
    PaymentEntry p;
    p.rej = "KP";
    p.date = "20240510";
    p.alias = "ABC";
    p.title = "t";
    p.advance = true;
    for (const auto& [kind, amount] : {std::pair{"KP", 250.5}, std::pair{"KW", 40.25}}) {
        ASSERT_EQ(InsertRow("defs", {{"ID", QString("RF") + kind}, {"Pole", QString("RF")},
                                     {"Nazw", QString(kind)}, {"Nazw2", QString(kind)},
                                     {"N1", 0}, {"Akt", QString("T")}, {"Anul", QString("N")},
                                     {"Wers", 0}}),
                  1);
        p.kind = p.rej = kind;
        p.amount = amount;
        const PaymentResult s = SaveNewPayment(p);
        ASSERT_TRUE(s) << S(s.error);
        EXPECT_EQ(s.rapK, r.nrR);
    }
    const LastReport last = LatestReport("K", "RK");
    ASSERT_TRUE(last.found);
    EXPECT_DOUBLE_EQ(ReportClosingBalance(last.sp, last.wp, last.wy), 310.25);
    EXPECT_DOUBLE_EQ(ReportClosingBalance(0.005, 0.004, 0), 0.01);

    // The recount finds the same totals, binds the period's payments and frees those outside.
    AddPayment("X1", "K", "i", "20240520", 9.99);
    AddPayment("X2", "K", "o", "20240610", 5, r.nrR);
    AddPayment("X3", "B", "i", "20240520", 1000);
    const QStringList tables{"platn", "rapkb"};
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const ReportResult c = CountReportPayments(r.id);
            if (c.ok) EXPECT_EQ(S(c.notice), "zmieniono wpłaty");
            return test::SaveOutcome{c.ok, c.error};
        },
        tables);
    EXPECT_DOUBLE_EQ(Num("rapkb", "Wp", r.id), 260.49);
    EXPECT_DOUBLE_EQ(Num("rapkb", "Wy", r.id), 40.25);
    EXPECT_EQ(Txt("platn", "RapK", "X1"), r.nrR);
    EXPECT_EQ(Txt("platn", "RapK", "X2"), "");
    EXPECT_EQ(Txt("platn", "RapK", "X3"), "");
    // Unchanged totals say nothing.
    EXPECT_EQ(S(CountReportPayments(r.id).notice), "");
}

TEST_P(CashReportsTest, ANumberOutOfSequenceIsAskedAndNewReportsAreWhole) {
    ReportEntry e = Entry("20240501", "20240531");
    e.nr = 5;
    ReportResult r = SaveNewReport(e);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(S(r.question), "Nr raportu nie jest numerem kolejnym\r\rNumer kolejny to RK/1/2024"
                             "\r\rczy zapisać dokument z tym numerem ?");
    EXPECT_EQ(Count("rapkb"), 0);
    r = SaveNewReport(e, true);
    ASSERT_TRUE(r) << S(r.error);
    EXPECT_EQ(r.nrR, "RK/5/2024");
    // A later report is written whole or not at all, closing the open one with it.
    ReportEntry next = Entry("20240601", "20240630", 10);
    next.nr = 6;
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const ReportResult s = SaveNewReport(next);
            return test::SaveOutcome{s.ok, s.error};
        },
        {"rapkb"});
    EXPECT_EQ(Txt("rapkb", "Wsk", r.id), "z");
    // A register without any report gets its first one, dated today.
    const ReportResult first = StartNewCashReport("RK2");
    ASSERT_TRUE(first) << S(first.error);
    EXPECT_EQ(Txt("rapkb", "Data", first.id), QDate::currentDate().toString("yyyyMMdd"));
    EXPECT_EQ(first.nrR, "RK2/1/" + QDate::currentDate().toString("yyyy"));

    // Deleting needs the right to change.
    RightKA3 = "N";
    EXPECT_FALSE(DeleteReport(r.id));
    EXPECT_EQ(Count("rapkb", "ID = ?", {r.id}), 1);
    RightKA3 = "T";
    ASSERT_TRUE(DeleteReport(r.id));
    EXPECT_EQ(Count("rapkb", "ID = ?", {r.id}), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, CashReportsTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
