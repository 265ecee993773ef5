// The payment at save seen from two workstations and from every document kind: two stations paying
// the same invoice through their own connections never lose a payment nor over-pay it unasked,
// whichever commits first; and the money of every kind goes the right way through the cash desk,
// the bank and the card (sales in, a farmer invoice out).
#include <QCoreApplication>
#include <cstdlib>
#include <iostream>
#include <QDateTime>
#include <QProcess>
#include <QThread>

#include "core/Values.h"
#include "payments/CashPayments.h"
#include "payments/PaymentAtSave.h"
#include "payments/tests/PaymentTestBase.h"

namespace trovela {
namespace {

using test::S;

TEST(PaymentDirectionTest, EachKindAndSignTakesItsPaymentDocument) {
    struct Case {
        const char* docKind;
        const char* channel;
        double amount;
        const char* kind;
    };
    const Case cases[] = {
        {"VAT", "k", 100, "KP"}, {"VAT", "b", 100, "BP"}, {"VAT", "v", 100, "VP"},
        {"PAR", "k", 100, "KP"}, {"RAC", "b", 100, "BP"}, {"VZA", "k", 100, "KP"},
        {"EXP", "b", 100, "BP"}, {"VAT", "k", -100, "KW"}, {"VAT", "b", -100, "BW"},
        {"VAT", "v", -100, ""},  {"VRR", "k", 100, "KW"}, {"VRR", "b", 100, "BW"},
        {"VRR", "v", 100, ""},   {"VRR", "k", -100, "KP"}, {"VRR", "b", -100, "BP"},
        {"VAT", "n", 100, ""},   {"VRR", "", 100, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.docKind << " " << c.channel << " " << c.amount);
        EXPECT_EQ(PaymentKindFor(c.docKind, c.channel, c.amount), c.kind);
    }
    EXPECT_TRUE(DocumentPaysOut("VRR"));
    EXPECT_FALSE(DocumentPaysOut("VAT"));
}

class PaymentRacesTest : public test::PaymentDbTest {
  protected:
    void SetUp() override {
        PaymentDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"dok"});
    }
    void TearDown() override {
        if (dm_) dm_->CloseSecond();
        PaymentDbTest::TearDown();
    }
    // The second workstation: a connection of its own to the same database (tag 2).
    void OpenSecondStation() {
        QString error;
        ASSERT_TRUE(dm_->OpenSecond(db_->Settings(), &error)) << S(error);
    }
    // What a station's dialog confirmed: the payment now, over the paid amount it read.
    ConfirmedPayment Dialog(const QString& id, const QString& kind, const QString& channel,
                            double now) {
        ConfirmedPayment c;
        c.docId = id;
        c.docNr = "FV/" + id;
        c.docKind = kind;
        c.clientAlias = "ABC";
        c.clientId = "K1";
        c.currency = "PLN";
        c.date = "20240510";
        c.channel = channel;
        c.now = now;
        const QString table = kind == "VRR" ? "dok" : "faktury";
        c.paidBefore = Num(table, "Zap", id);
        c.earlier = c.paidBefore;  // the earlier payments as the dialog shows them
        return c;
    }
    double Allocated(const QString& id) {
        return QueryValue("SELECT COALESCE(SUM(Wart), 0) FROM " + Tab("platny") + " WHERE IDd = ?",
                          {id})
            .toDouble();
    }
    double ReportReceipts(const QString& kb) {
        return QueryValue("SELECT COALESCE(SUM(Wp), 0) FROM " + Tab("rapkb") + " WHERE KB = ?",
                          {kb})
            .toDouble();
    }
};

// Both stations opened the payment dialog of the unpaid invoice of 49.20; the second one records
// and commits first: after the first one's dialog read the paid amount (After), or while the
// first one's save is already in its transaction and has read the invoice (Inside). Exactly one
// wins, or both add up; the paid amount always equals what the payments allocate.
TEST_P(PaymentRacesTest, TwoStationsPayingOneInvoiceNeverLoseOrDoubleAPayment) {
    OpenSecondStation();
    if (HasFatalFailure()) return;
    enum class Order { After, Inside };
    struct Case {
        const char* name;
        double first, second;
        Order order;
    } cases[] = {
        {"half and half, one after the other", 24.60, 24.60, Order::After},
        {"the rest and one grosz more, one after the other", 24.61, 24.60, Order::After},
        {"both the whole, one after the other", 49.20, 49.20, Order::After},
        {"half and half, inside the other's save", 24.60, 24.60, Order::Inside},
        {"the rest and one grosz more, inside the other's save", 24.61, 24.60, Order::Inside},
        {"both the whole, inside the other's save", 49.20, 49.20, Order::Inside},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An SQLite file takes one writer at a time from the start of its transaction: the other
        // station cannot commit inside it, it waits and is refused as busy.
        if (c.order == Order::Inside && GetParam() == test::Engine::SQLite) continue;
        const QString id = "R" + QString::number(++n);
        AddInvoice(id, "FV/" + id, 49.20);
        const double receiptsBefore = ReportReceipts("K");
        const ConfirmedPayment one = Dialog(id, "VAT", "k", c.first);
        const ConfirmedPayment two = Dialog(id, "VAT", "k", c.second);
        RecordedPayment r1, r2;
        if (c.order == Order::After) {
            r2 = RecordConfirmedPayment(two, 2);
            r1 = RecordConfirmedPayment(one, 0);
        } else {
            Transaction tx(0);
            ASSERT_TRUE(tx.Started()) << S(LastExecError);
            ASSERT_DOUBLE_EQ(Num("faktury", "Wart", id), 49.20);  // the save reads the invoice
            r2 = RecordConfirmedPayment(two, 2);
            r1 = RecordConfirmedPayment(one, 0);
            if (r1.ok && !tx.Commit()) r1 = {false, LastExecError, {}};
        }
        ASSERT_TRUE(r2.ok) << S(r2.error);
        const double zap = Num("faktury", "Zap", id);
        // Never lost, never doubled: the paid amount is what the payments allocate, and the cash
        // report holds exactly those payments.
        EXPECT_DOUBLE_EQ(zap, Allocated(id));
        EXPECT_NEAR(ReportReceipts("K") - receiptsBefore, zap, 0.001);
        EXPECT_LE(zap, 49.20 + 0.001) << "an over-payment nobody confirmed";
        if (r1.ok) {
            EXPECT_DOUBLE_EQ(zap, c.first + c.second);
            EXPECT_EQ(Count("platny", "IDd = ?", {id}), 2);
        } else {
            EXPECT_FALSE(r1.error.isEmpty());
            EXPECT_DOUBLE_EQ(zap, c.second);
            EXPECT_EQ(Count("platny", "IDd = ?", {id}), 1);
        }
        if (c.order == Order::After) {
            // The first station sees what the second committed: payments up to the rest add up,
            // one grosz more is refused with the reason.
            EXPECT_EQ(r1.ok, c.first + c.second <= 49.20 + 0.001) << S(r1.error);
            if (!r1.ok) {
                EXPECT_EQ(S(r1.error), S("Dokument FV/" + id +
                                         " został w międzyczasie opłacony na innym stanowisku: "
                                         "zapłacono " + FormatAmount(c.second) +
                                         " z 49,20. Ta płatność dałaby nadpłatę "
                                         "i nie została zapisana."));
            }
        }
        if (c.first + c.second > 49.20 + 0.001) {
            EXPECT_FALSE(r1.ok);
        }
    }
}

// An over-payment confirmed in the dialog stays possible when nobody else paid meanwhile.
TEST_P(PaymentRacesTest, AnOverpaymentConfirmedAgainstAnUnchangedInvoiceIsRecorded) {
    AddInvoice("F9", "FV/F9", 49.20);
    const RecordedPayment r = RecordConfirmedPayment(Dialog("F9", "VAT", "b", 60));
    ASSERT_TRUE(r) << S(r.error);
    EXPECT_DOUBLE_EQ(Num("faktury", "Zap", "F9"), 60);
}

// The cash report by kind: what each kind paid at its save adds to receipts (Wp) or payouts (Wy).
TEST_P(PaymentRacesTest, TheReportColumnFollowsTheKindsDirection) {
    ASSERT_EQ(InsertRow("dok", {{"ID", QString("RR1")},
                                {"Typ", QString("VRR")},
                                {"NrR", QString("FV/RR1")},
                                {"Wart", 300.0},
                                {"Zap", 0.0},
                                {"Wal", QString("PLN")},
                                {"Alias", QString("ABC")},
                                {"IDk", QString("K1")},
                                {"Akt", QString("T")},
                                {"Anul", QString("N")},
                                {"Wers", 0}}),
              1)
        << S(LastExecError);
    AddInvoice("V1", "FV/V1", 100, 0, "VAT");
    AddInvoice("P1", "FV/P1", 100, 0, "PAR");
    struct Case {
        const char* id;
        const char* kind;
        const char* channel;
        double now;
        const char* payment;  // the payment document's prefix; "" refused
        const char* kb;
        double wp, wy;  // the channel's report after the payment
    } cases[] = {
        {"V1", "VAT", "k", 100, "KP", "K", 100, 0},
        {"P1", "PAR", "k", 100, "KP", "K", 200, 0},
        {"RR1", "VRR", "k", 100, "KW", "K", 200, 100},  // the farmer is paid out of the cash desk
        {"RR1", "VRR", "b", 150, "BW", "B", 0, 150},    // and by transfer
        {"RR1", "VRR", "v", 50, "", "V", -999, -999},   // a card takes payments only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.channel);
        const ConfirmedPayment p = Dialog(c.id, c.kind, c.channel, c.now);
        const RecordedPayment r = RecordConfirmedPayment(p);
        const QString table = QString(c.kind) == "VRR" ? "dok" : "faktury";
        if (QString(c.payment).isEmpty()) {
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(S(r.error), S("Kartą płatniczą można tylko przyjąć zapłatę: wypłatę za "
                                    "dokument FV/RR1 zapisz w kasie albo w banku"));
            EXPECT_DOUBLE_EQ(Num(table, "Zap", c.id), p.paidBefore);
        } else {
            ASSERT_TRUE(r) << S(r.error);
            EXPECT_EQ(r.posted.kind, c.payment);
            EXPECT_EQ(r.posted.id.left(2), c.payment);
            EXPECT_DOUBLE_EQ(Num(table, "Zap", c.id), p.paidBefore + c.now);
            EXPECT_EQ(Txt("platn", "Ki", r.posted.id), QString(c.payment).endsWith('W') ? "o" : "i");
        }
        const double wp = QueryValue("SELECT SUM(Wp) FROM " + Tab("rapkb") + " WHERE KB = ?", {c.kb})
                              .toDouble();
        const double wy = QueryValue("SELECT SUM(Wy) FROM " + Tab("rapkb") + " WHERE KB = ?", {c.kb})
                              .toDouble();
        if (c.wp != -999) {
            EXPECT_DOUBLE_EQ(wp, c.wp);
            EXPECT_DOUBLE_EQ(wy, c.wy);
        } else {
            EXPECT_EQ(Count("rapkb", "KB = ?", {c.kb}), 0);
        }
    }
}

// The payout of a farmer invoice is one transaction, broken at every statement.
TEST_P(PaymentRacesTest, AFarmerInvoicePaidOutIsWholeOrNothingAtEveryStatement) {
    ASSERT_EQ(InsertRow("dok", {{"ID", QString("RR1")},
                                {"Typ", QString("VRR")},
                                {"NrR", QString("FV/RR1")},
                                {"Wart", 300.0},
                                {"Zap", 0.0},
                                {"Wal", QString("PLN")},
                                {"Alias", QString("ABC")},
                                {"IDk", QString("K1")},
                                {"Akt", QString("T")},
                                {"Anul", QString("N")},
                                {"Wers", 0}}),
              1)
        << S(LastExecError);
    const QStringList tables{"dok", "platn", "platny", "rapkb", "defs"};
    for (const char* channel : {"k", "b"}) {
        SCOPED_TRACE(channel);
        const ConfirmedPayment c = Dialog("RR1", "VRR", channel, 100);
        test::ExpectAtomicAtEveryStatement(
            [&] {
                const RecordedPayment r = RecordConfirmedPayment(c);
                return test::SaveOutcome{r.ok, r.error};
            },
            tables);
    }
    EXPECT_DOUBLE_EQ(Num("dok", "Zap", "RR1"), 200);
    EXPECT_EQ(Count("platn", "ID LIKE 'KW%'"), 1);
    EXPECT_EQ(Count("platn", "ID LIKE 'BW%'"), 1);
    EXPECT_DOUBLE_EQ(ReportReceipts("K") + ReportReceipts("B"), 0);
}

// Two stations deleting the same cash payment, or taking the same document off it, at the same
// moment: the second one comes in at every statement of the first one's deletion in turn, and
// the document and the cash report are given the money back once, never twice.
TEST_P(PaymentRacesTest, TwoStationsDeletingOnePaymentGiveItsMoneyBackOnce) {
    // An SQLite file takes one writer at a time. The other station runs inside this one's
    // deletion, which holds the rows it would wait for until it has given up: it gives up at
    // once here (a lock wait of 0 seconds) rather than after a wait that nothing could end.
    if (GetParam() != test::Engine::MySql) GTEST_SKIP() << "one station waits for the other";
    OpenSecondStation();
    if (HasFatalFailure()) return;
    ASSERT_EQ(ExecSql("SET SESSION innodb_lock_wait_timeout = 0", {}, 2), 1) << S(LastExecError);
    RightKA2 = RightKA3 = "T";
    AddReport("R5", "K", "RK/5/2024", "20240501", "20240531");
    struct Case {
        const char* name;
        bool wholePayment, otherWholePayment;
    };
    int n = 0;
    for (const Case& c : {Case{"the payment deleted", true, true},
                          Case{"its document taken off", false, false},
                          Case{"its document taken off while the other deletes it", false, true},
                          Case{"the payment deleted while the other takes its document off", true,
                               false}}) {
        for (int at = 1;; ++at) {
            SCOPED_TRACE(testing::Message() << c.name << ", the other station at statement " << at);
            const QString doc = "D" + QString::number(++n);
            AddInvoice(doc, "FV/" + doc, 100);
            PaymentEntry e;
            e.kind = e.rej = "KP";
            e.date = "20240510";
            e.alias = "ABC";
            e.clientId = "K1";
            e.amount = 100;
            e.title = "zapłata";
            e.allocations = {{doc, "FV/" + doc, 100}};
            const PaymentResult saved = SaveNewPayment(e);
            ASSERT_TRUE(saved) << S(saved.error);
            const QString allocation =
                QueryValue("SELECT ID FROM " + Tab("platny") + " WHERE IDp = ?", {saved.id})
                    .toString();
            const double receipts = Report("K", "RK/5/2024").first;
            auto remove = [&](int tag) {
                return (tag == 0 ? c.wholePayment : c.otherWholePayment)
                           ? DeletePayment(saved.id, tag)
                           : RemovePaymentAllocation(allocation, tag);
            };
            bool otherRan = false;
            SetStatementHook([&](int statement) {
                if (statement == at) {
                    otherRan = true;
                    remove(2);
                }
                return false;
            });
            remove(0);
            SetStatementHook({});
            EXPECT_DOUBLE_EQ(Num("faktury", "Zap", doc), 0);
            EXPECT_DOUBLE_EQ(Report("K", "RK/5/2024").first, receipts - 100);
            EXPECT_EQ(Count("platny", "IDp = ? AND Anul <> ?", {saved.id, QString("T")}), 0);
            if (!otherRan) break;
        }
    }
    RightKA2 = RightKA3 = "";
}

INSTANTIATE_TEST_SUITE_P(Engines, PaymentRacesTest, test::AllEngines(), test::EngineNamer());

// ---- stations in processes of their own, at the same moment -------------------------------------

// Run as a child process: one workstation paying invoice R1 in full through the cash desk, at the
// agreed moment. Exit code 0 paid, 3 refused.
TEST(PaymentStations, DISABLED_Station) {
    const ConnectionSettings s = test::StationConnection();
    const qint64 start = qEnvironmentVariable("TROVELA_WORKER_START").toLongLong();
    const double amount = qEnvironmentVariable("TROVELA_WORKER_AMOUNT").toDouble();
    ASSERT_FALSE(s.database.isEmpty());
    TDM1 dm;
    QString error;
    ASSERT_TRUE(dm.Open(s, &error)) << S(error);
    DM1 = &dm;
    ASSERT_TRUE(SetSessionFirmPrefix("firma"));
    AppClosing = "N";
    test::ResetKontrolSession();
    TFkontrol k;
    Fkontrol = &k;
    // The dialog reads the invoice, then every station presses "Zapisz" at once.
    ConfirmedPayment c;
    c.docId = "R1";
    c.docNr = "FV/R1";
    c.docKind = "VAT";
    c.clientAlias = "ABC";
    c.clientId = "K1";
    c.currency = "PLN";
    c.date = "20240510";
    c.channel = "k";
    c.now = amount;
    c.paidBefore = QueryValue("SELECT Zap FROM " + Tab("faktury") + " WHERE ID = ?", {"R1"}).toDouble();
    // A station that reads the invoice after the moment (its process started late on a busy
    // machine) may have read another station's payment, which its dialog would have shown: it
    // pays nothing, and the test runs again.
    if (QDateTime::currentMSecsSinceEpoch() >= start) {
        std::cout << "[ station ] late" << std::endl;
        std::exit(4);
    }
    while (QDateTime::currentMSecsSinceEpoch() < start) QThread::msleep(1);
    const RecordedPayment r = RecordConfirmedPayment(c);
    Fkontrol = nullptr;
    DM1 = nullptr;
    std::cout << "[ station ] " << (r.ok ? "paid" : S(r.error)) << std::endl;
    if (!r.ok) std::exit(3);
}

class PaymentStationsTest : public PaymentRacesTest {};

// Four stations pay the same invoice in full at the same moment: one payment is recorded, the
// others are refused; four pay a quarter each: all four add up.
TEST_P(PaymentStationsTest, StationsPayingOneInvoiceAtOnceNeverOverpayIt) {
    struct Case {
        double amount;
        int paid;
    } cases[] = {{49.20, 1}, {12.30, 4}};
    for (const Case& c : cases) {
        // Run again (three times at most) when a station came late to the moment.
        for (int attempt = 1; attempt <= 3; ++attempt) {
            SCOPED_TRACE(testing::Message() << c.amount << ", attempt " << attempt);
            ASSERT_EQ(ExecSql("DELETE FROM " + Tab("faktury")), 1);
            AddInvoice("R1", "FV/R1", 49.20);
            const double allocatedBefore =
                QueryValue("SELECT COALESCE(SUM(Wart), 0) FROM " + Tab("platny")).toDouble();
            const qint64 start = QDateTime::currentMSecsSinceEpoch() + 3000;
            std::vector<std::unique_ptr<QProcess>> stations;
            for (int i = 0; i < 4; ++i) {
                auto p = std::make_unique<QProcess>();
                QProcessEnvironment env = test::StationEnvironment(db_->Settings());
                env.insert("TROVELA_WORKER_START", QString::number(start));
                env.insert("TROVELA_WORKER_AMOUNT", QString::number(c.amount));
                p->setProcessEnvironment(env);
                p->setProcessChannelMode(QProcess::MergedChannels);
                p->start(QCoreApplication::applicationFilePath(),
                         {"--gtest_also_run_disabled_tests",
                          "--gtest_filter=PaymentStations.DISABLED_Station"});
                stations.push_back(std::move(p));
            }
            int paid = 0;
            bool late = false;
            for (auto& p : stations) {
                ASSERT_TRUE(p->waitForFinished(120000));
                const QByteArray out = p->readAll();
                if (p->exitCode() == 4 && attempt < 3) {
                    late = true;
                    continue;
                }
                EXPECT_TRUE(p->exitCode() == 0 || p->exitCode() == 3) << out.right(2000).constData();
                // On a server the loser waits for the row and is told why; an SQLite file may refuse
                // it the write itself (a busy database) before it reads the row.
                if (p->exitCode() == 0) {
                    ++paid;
                } else if (GetParam() == test::Engine::MySql) {
                    EXPECT_TRUE(out.contains("opłacony na innym stanowisku")) << out.right(2000).constData();
                }
            }
            if (late) continue;
            EXPECT_EQ(paid, c.paid);
            const double zap = Num("faktury", "Zap", "R1");
            EXPECT_NEAR(zap, 49.20, 0.001);
            EXPECT_NEAR(QueryValue("SELECT COALESCE(SUM(Wart), 0) FROM " + Tab("platny")).toDouble() -
                            allocatedBefore,
                        zap, 0.001);
            break;
        }
    }
}

// Processes of their own share a server database and an SQLite file (an embedded Firebird file
// belongs to one process).
INSTANTIATE_TEST_SUITE_P(Shared, PaymentStationsTest,
                         ::testing::Values(test::Engine::SQLite, test::Engine::MySql),
                         test::EngineNamer());

}  // namespace
}  // namespace trovela
