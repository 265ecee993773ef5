// The payment confirmed at a sales document's save: the dialog's amount rules, the recording by
// channel (the document's paid amount and date, the payment document and its report), the
// take-back of an earlier payment, the kinds without a payment document, the whole recording
// broken at every statement; and the quick payment of an invoice.
#include "payments/PaymentAtSave.h"
#include "payments/tests/PaymentTestBase.h"

namespace trovela {
namespace {

using test::S;

// A plain TEST, as the amount rules are pure calculations and need no database or engine.
TEST(PaymentAmountsTest, ChangeForCashAndOverpaymentElsewhere) {
    // The first four fields are the input and the rest the expected answers: the amount left to
    // pay, whether change is shown and how much, and what saving does next.
    struct Case {
        double value, now, earlier;
        bool cash;
        double toPay;
        bool change;
        double changeAmount;
        PaymentSaveStep step;
    };
    // 120 for a value of 100 gives 20 in change when paid in cash, but -20 left to pay and a
    // question by another channel. Earlier money counts too: 100 - 60 - 40 = 0. The last row has
    // 0.1 + 0.2, which in binary is slightly more than 0.3; the difference must count as nothing.
    const Case cases[] = {
        {100, 120, 0, true, 0, true, 20, PaymentSaveStep::CutToRest},
        {100, 120, 0, false, -20, false, 0, PaymentSaveStep::AskOverpayment},
        {100, 30, 40, true, 30, false, 0, PaymentSaveStep::Close},
        {100, 60, 40, false, 0, false, 0, PaymentSaveStep::Close},
        {100, -40, 40, false, 100, false, 0, PaymentSaveStep::Close},
        {0.1 + 0.2, 0.3, 0, false, 0, false, 0, PaymentSaveStep::Close},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " " << c.now << " " << c.earlier);
        const PaymentAmounts a = LivePaymentAmounts(c.value, c.now, c.earlier, c.cash);
        EXPECT_DOUBLE_EQ(a.toPay, c.toPay);
        EXPECT_EQ(a.showChange, c.change);
        EXPECT_DOUBLE_EQ(a.change, c.changeAmount);
        EXPECT_EQ(PaymentSaveDecision(c.value, c.now, c.earlier, c.cash), c.step);
    }
}

// Fixture for recordings that start from the confirmed dialog. It adds the dok table, because the
// BUF case keeps its header there and not in faktury.
class AtSaveTest : public test::PaymentDbTest {
  protected:
    void SetUp() override {
        PaymentDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"dok"});
    }
    // The three amounts act together: the document's paid amount changes by now + earlier -
    // paidBefore. With 0, 60 and 100 that is -40. paidBefore must therefore match what the
    // document holds when the dialog is read.
    ConfirmedPayment Confirmed(const QString& channel, double now, double earlier = 0,
                               double paidBefore = 0) {
        ConfirmedPayment c;
        c.docId = "F1";
        c.docNr = "FV/1/2024/05";
        c.docKind = "VAT";
        c.clientAlias = "ABC";
        c.clientId = "K1";
        c.currency = "PLN";
        c.date = "20240510";
        c.channel = channel;
        c.account = "PL 10 1000";
        c.bankName = "Bank Polski";
        c.now = now;
        c.earlier = earlier;
        c.paidBefore = paidBefore;
        return c;
    }
};

TEST_P(AtSaveTest, EachChannelPaysTheDocumentAndPostsItsPayment) {
    struct Case {
        const char* channel;
        const char* kind;
        double now;
        const char* docKind;
        qint64 payments;
        const char* kb;
    };
    // The channel and the document kind both decide whether a payment is posted. Where payments is
    // 0, the document's paid amount is still expected to change, but no platn or platny row may
    // appear.
    const Case cases[] = {
        {"k", "VAT", 100, "VAT", 1, "K"},  // cash, the whole value
        {"b", "VAT", 40, "VAT", 1, "B"},   // bank, a partial payment
        {"v", "VAT", 100, "VAT", 1, "V"},  // card
        {"b", "VAT", 120, "VAT", 1, "B"},  // an over-payment by bank, as confirmed
        {"n", "VAT", 100, "VAT", 0, ""},   // not posted: only the paid amount
        {"", "VAT", 100, "VAT", 0, ""},    // no channel chosen: the same
        {"k", "PRO", 100, "PRO", 0, ""},   // a pro-forma gets no payment document
        {"k", "BUF", 100, "BUF", 0, ""},  {"k", "VWE", 100, "VWE", 0, ""},
    };
    // Gives each case its own document, F1 to F9, so the row counts by IDd see one case at a time.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channel << " " << c.docKind << " " << c.now);
        const QString id = "F" + QString::number(++n);
        // A reservation's header is kept with the warehouse documents.
        const QString table = QString(c.docKind) == "BUF" ? "dok" : "faktury";
        if (table == "dok") {
            ASSERT_EQ(InsertRow("dok", {{"ID", id},
                                        {"Typ", QString(c.docKind)},
                                        {"NrR", "FV/" + QString::number(n)},
                                        {"Wart", 100.0},
                                        {"Zap", 0.0},
                                        {"Akt", QString("T")},
                                        {"Anul", QString("N")},
                                        {"Wers", 0}}),
                      1)
                << S(LastExecError);
        } else {
            AddInvoice(id, "FV/" + QString::number(n), 100, 0, c.docKind);
        }
        ConfirmedPayment p = Confirmed(c.channel, c.now);
        p.docId = id;
        p.docNr = "FV/" + QString::number(n);
        p.docKind = c.docKind;
        const RecordedPayment r = RecordConfirmedPayment(p);
        ASSERT_TRUE(r) << S(r.error);
        EXPECT_DOUBLE_EQ(Num(table, "Zap", id), c.now);
        // Expected for the partial 40 of 100 as well: here Dpl is set by a payment that does not
        // cover the document, unlike a partial payment saved from the payments list.
        EXPECT_EQ(Txt(table, "Dpl", id), "20240510");
        EXPECT_EQ(Count("platn", "IDd = ?", {id}), c.payments);
        EXPECT_EQ(Count("platny", "IDd = ?", {id}), c.payments);
        if (c.payments) {
            EXPECT_EQ(Txt("platn", "KB", r.posted.id), c.kb);
            EXPECT_DOUBLE_EQ(Num("platn", "Wart", r.posted.id), c.now);
            // The title repeats the amount paid, not the document's value, with a decimal comma
            // and two spaces before the bracket.
            EXPECT_EQ(Txt("platn", "Tytul", r.posted.id), "wpłata za FV/" + QString::number(n) +
                                                              "  (" +
                                                              (c.now == 120  ? "120,00"
                                                               : c.now == 40 ? "40,00"
                                                                             : "100,00") +
                                                              ")");
        }
    }
    // The totals add up the posted cases by channel: 40 + 120 = 160 for the bank, 100 for cash and
    // 100 for the card. The unposted cash cases add nothing. This test adds no report itself, so
    // the recording has to provide them.
    EXPECT_EQ(Report("K", "RK/1/2024"), std::pair(100.0, 0.0));
    EXPECT_EQ(Report("B", "RB/1/2024"), std::pair(160.0, 0.0));
    EXPECT_EQ(Report("V", "VB/1/2024"), std::pair(100.0, 0.0));
}

TEST_P(AtSaveTest, AnEarlierPaymentEditedDownIsTakenBackWithItsSign) {
    AddInvoice("F1", "FV/1/2024/05", 100);
    ASSERT_TRUE(RecordConfirmedPayment(Confirmed("k", 100)));
    // Read straight from the table, so the ID that FindEarlierAllocation returns is compared with
    // an independent answer.
    const QString alloc =
        QueryValue("SELECT ID FROM " + Tab("platny") + " WHERE IDd = ?", {"F1"}).toString();
    const EarlierAllocation earlier = FindEarlierAllocation("F1");
    ASSERT_TRUE(earlier.found);
    EXPECT_EQ(earlier.id, alloc);
    EXPECT_EQ(earlier.channel(), "k");
    EXPECT_EQ(earlier.date, "20240510");
    // Nothing paid now, the earlier 100 edited to 60: the allocation, its payment and the report
    // lose 40, and the document's paid amount follows.
    ConfirmedPayment c = Confirmed("k", 0, 60, 100);
    // Names the row to reduce; the amounts alone say how much is taken back but not from which
    // payment.
    c.allocationId = alloc;
    const RecordedPayment r = RecordConfirmedPayment(c);
    ASSERT_TRUE(r) << S(r.error);
    // now is 0, so no new payment is posted: the existing one is lowered and platn still holds one
    // row.
    EXPECT_TRUE(r.posted.id.isEmpty());
    EXPECT_DOUBLE_EQ(Num("faktury", "Zap", "F1"), 60);
    EXPECT_DOUBLE_EQ(Num("platny", "Wart", alloc), 60);
    EXPECT_EQ(Count("platn"), 1);
    EXPECT_EQ(Report("K", "RK/1/2024"), std::pair(60.0, 0.0));
    // All of it taken back: paid 0 and no date paid.
    c = Confirmed("k", 0, 0, 60);
    c.allocationId = alloc;
    ASSERT_TRUE(RecordConfirmedPayment(c));
    EXPECT_DOUBLE_EQ(Num("faktury", "Zap", "F1"), 0);
    EXPECT_EQ(Txt("faktury", "Dpl", "F1"), "");
    EXPECT_EQ(Report("K", "RK/1/2024"), std::pair(0.0, 0.0));
}

TEST_P(AtSaveTest, TheRecordingIsWholeOrNothingAtEveryStatement) {
    AddInvoice("F1", "FV/1/2024/05", 100);
    const QStringList tables{"faktury", "platn", "platny", "rapkb", "defs"};
    // The three channels pay the same invoice 30 each, so it holds 90 when the loop ends. The
    // take-back below relies on that sum.
    for (const char* channel : {"k", "b", "v"}) {
        SCOPED_TRACE(channel);
        test::ExpectAtomicAtEveryStatement(
            [&] {
                const RecordedPayment r = RecordConfirmedPayment(Confirmed(channel, 30));
                return test::SaveOutcome{r.ok, r.error};
            },
            tables);
    }
    // The take-back of an earlier payment, too: the dialog read the 90 paid and the cash one of
    // them is edited from 30 down to 10.
    const QString alloc =
        QueryValue("SELECT TOP 1 ID FROM " + Tab("platny") + " WHERE IDp LIKE ?", {"KP%"})
            .toString();
    // 70 - 90 = -20: the cash allocation goes from 30 to 10, the invoice from 90 to 70 and the
    // cash report from 30 to 10.
    ConfirmedPayment c = Confirmed("k", 0, 70, 90);
    c.allocationId = alloc;
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const RecordedPayment r = RecordConfirmedPayment(c);
            return test::SaveOutcome{r.ok, r.error};
        },
        tables);
    EXPECT_DOUBLE_EQ(Num("faktury", "Zap", "F1"), 70);
    EXPECT_EQ(Report("K", "RK/1/2024"), std::pair(10.0, 0.0));
}

TEST_P(AtSaveTest, TheQuickPaymentAddsToThePaidAmountOnly) {
    AddInvoice("F1", "FV/1/2024/05", 1000, 400);
    // The amount is rounded to two decimals, so 400 + 100.004 is stored as 500. The date is set
    // although 500 of the 1000 is still due.
    EXPECT_EQ(S(RecordQuickPayment("SP", "F1", 100.004, "20240510")), "OK");
    EXPECT_DOUBLE_EQ(Num("faktury", "Zap", "F1"), 500);
    EXPECT_EQ(Txt("faktury", "Dpl", "F1"), "20240510");
    // "Cofnij wpłatę": minus everything paid so far.
    EXPECT_EQ(S(RecordQuickPayment("SP", "F1", -500, "20240511")), "OK");
    EXPECT_DOUBLE_EQ(Num("faktury", "Zap", "F1"), 0);
    EXPECT_EQ(Txt("faktury", "Dpl", "F1"), "");
    EXPECT_EQ(Count("platn"), 0);
    // An unknown document is reported through the returned text, so a caller has to compare it
    // with "OK" to learn whether anything was recorded.
    EXPECT_EQ(S(RecordQuickPayment("SP", "NOPE", 1, "20240511")), "Nie znaleziono dokumentu");
}

// Applies to the AtSaveTest cases; the amount rules at the top run once, outside the engines.
INSTANTIATE_TEST_SUITE_P(Engines, AtSaveTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
