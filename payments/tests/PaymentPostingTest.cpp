// The direct postings of every kind on every engine: the header and allocation rows with their
// channel letters and key prefixes, the register made for the first payment of a kind, the
// numbering per register and period, the report found, stretched or made first, the amount in
// it with its sign, and each posting broken at every statement.
#include "payments/PaymentPosting.h"
#include "payments/tests/PaymentTestBase.h"

namespace trovela {
namespace {

using test::S;

class PostingTest : public test::PaymentDbTest {
  protected:
    DirectPayment Payment(double amount, const QString& date = "20240507") {
        DirectPayment p;
        p.docNr = "FV/7/2024/05";
        p.docId = "F7";
        p.clientAlias = "ABC";
        p.clientId = "K1";
        p.date = date;
        p.currency = "PLN";
        p.account = "PL 10 1000";
        p.bankName = "Bank Polski";
        p.titleNr = "DOST/99";
        p.family = "SP";
        p.amount = amount;
        return p;
    }
};

TEST_P(PostingTest, EveryKindWritesItsRowsReportAndRegister) {
    struct Case {
        const char* kind;
        const char* kb;
        const char* ki;
        const char* nrR;
        const char* report;
        const char* mc;
        const char* title;
        bool wp;  // the report's receipts, else its payouts
    };
    const Case cases[] = {
        {"KP", "K", "i", "KP/1/2024", "RK/1/2024", "05", "wpłata za FV/7/2024/05  (12,50)", true},
        {"KW", "K", "o", "KW/1/2024", "RK/1/2024", "05", "wypłata za DOST/99  (12,50)", false},
        {"BP", "B", "i", "BP/1/2024", "RB/1/2024", "05", "wpłata za FV/7/2024/05  (12,50)", true},
        {"BW", "B", "o", "BW/1/2024", "RB/1/2024", "05", "wypłata za DOST/99  (12,50)", false},
        {"VP", "V", "i", "VP/1/2024", "VB/1/2024", "", "wpłata za FV/7/2024/05  (12,50)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(PaymentChannel(c.kind), c.kb);
        EXPECT_EQ(PaymentDirection(c.kind), c.ki);
        const PostedPayment r = PostDirectPayment(c.kind, Payment(12.5));
        ASSERT_TRUE(r) << S(r.error);
        EXPECT_TRUE(r.id.startsWith(c.kind)) << S(r.id);
        EXPECT_TRUE(r.allocationId.startsWith(c.kind)) << S(r.allocationId);
        EXPECT_EQ(Txt("platn", "KB", r.id), c.kb);
        EXPECT_EQ(Txt("platn", "Ki", r.id), c.ki);
        EXPECT_EQ(Txt("platn", "NrR", r.id), c.nrR);
        EXPECT_EQ(Txt("platn", "Rej", r.id), c.kind);
        EXPECT_EQ(Col("platn", "Nr", r.id).toInt(), 1);
        EXPECT_EQ(Txt("platn", "Rok", r.id), "2024");
        EXPECT_EQ(Txt("platn", "Mc", r.id), c.mc);
        EXPECT_EQ(Txt("platn", "RapK", r.id), c.report);
        EXPECT_EQ(Txt("platn", "Tytul", r.id), c.title);
        EXPECT_EQ(Txt("platn", "Nazw", r.id), "Firma ABC sp. z o.o.");
        EXPECT_EQ(Txt("platn", "IDd", r.id), "F7");
        EXPECT_EQ(Txt("platn", "RejD", r.id), "FV/7/2024/05");
        EXPECT_EQ(Txt("platn", "Fak", r.id), "FV/7/2024/05");
        EXPECT_EQ(Txt("platn", "IDk", r.id), "K1");
        EXPECT_EQ(Txt("platn", "RFp", r.id), "SP");
        EXPECT_EQ(Txt("platn", "Anul", r.id), "N");
        const bool cash = QString(c.kb) == "K";
        // Cash vouchers carry the client's address; bank and card ones the firm's account.
        EXPECT_EQ(Txt("platn", "Mias", r.id), cash ? "Łódź" : "");
        EXPECT_EQ(Txt("platn", "BankN", r.id), cash ? "" : "PL 10 1000");
        EXPECT_EQ(Txt("platn", "Bank", r.id), cash ? "" : "Bank Polski");
        EXPECT_EQ(Txt("platny", "IDp", r.allocationId), r.id);
        EXPECT_EQ(Txt("platny", "NrR", r.allocationId), c.nrR);
        EXPECT_DOUBLE_EQ(Num("platny", "Wart", r.allocationId), 12.5);
        EXPECT_EQ(Count("defs", "Pole = ? AND Nazw = ? AND Nazw2 = ?", {"RF", c.kind, c.kind}), 1);
    }
    // One report per channel, made by the first payment, holding both directions.
    EXPECT_EQ(Count("rapkb"), 3);
    EXPECT_EQ(Report("K", "RK/1/2024"), std::pair(12.5, 12.5));
    EXPECT_EQ(Report("B", "RB/1/2024"), std::pair(12.5, 12.5));
    EXPECT_EQ(Report("V", "VB/1/2024"), std::pair(12.5, 0.0));
    EXPECT_EQ(QueryValue("SELECT Rej FROM " + Tab("rapkb") + " WHERE KB = ?", {"V"}).toString(),
              "VB");
    // The cash on hand follows the cash report.
    EXPECT_DOUBLE_EQ(CashOnHandCounter, 0);
}

TEST_P(PostingTest, NumbersFollowTheRegisterAndPeriod) {
    test::SetSetting("UKREJKP", "M");
    // A register of the firm's own for cash receipts is taken before a new one would be made.
    ASSERT_EQ(InsertRow("defs", {{"ID", QString("RF1")},
                                 {"Pole", QString("RF")},
                                 {"Nazw", QString("KASA")},
                                 {"Nazw2", QString("KP")},
                                 {"N1", 0},
                                 {"Akt", QString("T")},
                                 {"Anul", QString("N")},
                                 {"Wers", 0}}),
              1);
    QStringList cash, card;
    for (const char* date : {"20240507", "20240520", "20240601"}) {
        cash << PostCashReceipt(Payment(10, date)).nrR;
        card << PostCardPayment(Payment(10, date)).nrR;
    }
    // Monthly for cash and bank, yearly for cards whatever the setting says.
    EXPECT_EQ(cash, QStringList({"KASA/1/2024", "KASA/2/2024", "KASA/1/2024"}));
    EXPECT_EQ(card, QStringList({"VP/1/2024", "VP/2/2024", "VP/3/2024"}));
    EXPECT_EQ(Count("defs", "Pole = ? AND Nazw2 = ?", {"RF", "KP"}), 1);
}

TEST_P(PostingTest, TheReportIsFoundStretchedOrMade) {
    AddReport("R1", "K", "RK/1/2024", "20240101", "20240131", "z");
    AddReport("R2", "K", "RK/2/2024", "20240201", "20240229");
    // A closed report covering the date takes the payment.
    PostedPayment r = PostCashReceipt(Payment(100, "20240115"));
    ASSERT_TRUE(r) << S(r.error);
    EXPECT_EQ(r.rapK, "RK/1/2024");
    // A date after every report stretches the latest one by its end.
    r = PostCashReceipt(Payment(50, "20240310"));
    ASSERT_TRUE(r) << S(r.error);
    EXPECT_EQ(r.rapK, "RK/2/2024");
    EXPECT_EQ(Txt("rapkb", "DataK", "R2"), "20240310");
    EXPECT_EQ(Txt("rapkb", "Data", "R2"), "20240201");
    // A receipt taken back (a negative amount) lowers the receipts with its sign.
    r = PostCashReceipt(Payment(-20, "20240305"));
    ASSERT_TRUE(r) << S(r.error);
    EXPECT_DOUBLE_EQ(Num("platn", "Wart", r.id), -20);
    EXPECT_EQ(Report("K", "RK/1/2024"), std::pair(100.0, 0.0));
    EXPECT_EQ(Report("K", "RK/2/2024"), std::pair(30.0, 0.0));
    EXPECT_DOUBLE_EQ(CashOnHandCounter, 30);
    // A bank report is the bank's own.
    r = PostBankPayout(Payment(5, "20240305"));
    ASSERT_TRUE(r) << S(r.error);
    EXPECT_EQ(r.rapK, "RB/1/2024");
    EXPECT_EQ(Report("B", "RB/1/2024"), std::pair(0.0, 5.0));
}

TEST_P(PostingTest, AClientIsFoundByAliasThenById) {
    AddClient("K2", "DUO", "Pierwszy", "");
    AddClient("K3", "DUO", "Drugi", "");
    DirectPayment p = Payment(1);
    p.clientAlias = "DUO";
    p.clientId = "K3";
    PostedPayment r = PostBankReceipt(p);
    ASSERT_TRUE(r) << S(r.error);
    EXPECT_EQ(Txt("platn", "Nazw", r.id), "Drugi");
    p.clientId = "NOPE";
    r = PostCashReceipt(p);
    ASSERT_TRUE(r) << S(r.error);
    EXPECT_EQ(Txt("platn", "Nazw", r.id), "");
    EXPECT_EQ(Txt("platn", "Alias", r.id), "DUO");
}

TEST_P(PostingTest, EachPostingIsWholeOrNothingAtEveryStatement) {
    const QStringList tables{"platn", "platny", "rapkb", "defs"};
    for (const char* kind : {"KP", "KW", "BP", "BW", "VP"}) {
        SCOPED_TRACE(kind);
        // The first posting makes the register and the report; the second finds both.
        for (int round = 0; round < 2; ++round) {
            const int statements = test::ExpectAtomicAtEveryStatement(
                [&] {
                    const PostedPayment r = PostDirectPayment(kind, Payment(10));
                    return test::SaveOutcome{r.ok, r.error};
                },
                tables);
            EXPECT_GT(statements, 3);
        }
    }
    EXPECT_EQ(Count("platn"), 10);
    EXPECT_EQ(Count("platny"), 10);
    EXPECT_EQ(Report("K", "RK/1/2024"), std::pair(20.0, 20.0));
}

TEST_P(PostingTest, APostingInsideTheCallersTransactionGoesWithIt) {
    {
        Transaction tx;
        ASSERT_TRUE(tx.Started());
        ASSERT_TRUE(PostCashReceipt(Payment(10)));
        ASSERT_TRUE(PostBankReceipt(Payment(10)));
        tx.Rollback();
    }
    EXPECT_EQ(Count("platn"), 0);
    EXPECT_EQ(Count("rapkb"), 0);
    EXPECT_EQ(Count("defs", "Pole = ?", {"RF"}), 0);
    {
        Transaction tx;
        ASSERT_TRUE(PostCashReceipt(Payment(10)));
        ASSERT_TRUE(PostCashReceipt(Payment(10)));
        ASSERT_TRUE(tx.Commit()) << S(LastExecError);
    }
    EXPECT_EQ(Count("platn", "NrR = ?", {"KP/2/2024"}), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, PostingTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
