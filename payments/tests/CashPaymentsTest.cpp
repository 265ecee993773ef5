// Payments entered, changed and deleted as the editors and the payments list do it, on every
// engine: one table of steps over three invoices and two cash reports and one bank report, each
// step checked on the documents' Zap/Dpl, the report totals and the rows, and each successful
// step broken at every statement.
#include "payments/CashPayments.h"
#include "payments/tests/PaymentTestBase.h"

namespace trovela {
namespace {

using test::S;

// Fixture for the tests below. They save, change and delete through the payment functions, then
// read the rows back from the database, so an expected value describes what was stored and not
// what a call returned.
class CashPaymentsTest : public test::PaymentDbTest {
  protected:
    // A skip or fatal failure in the base SetUp ends that function alone, so it has to be tested
    // here before any row is inserted. The starting data are invoices of 100, 250 and 50, cash
    // reports for May and June, and a bank report for May; the expected amounts in the tests build
    // on these.
    void SetUp() override {
        PaymentDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        RightKA2 = RightKA3 = "T";
        AddInvoice("F1", "FV/1", 100);
        AddInvoice("F2", "FV/2", 250);
        AddInvoice("F3", "FV/3", 50);
        AddReport("R5", "K", "RK/5/2024", "20240501", "20240531");
        AddReport("R6", "K", "RK/6/2024", "20240601", "20240630");
        AddReport("B5", "B", "RB/5/2024", "20240501", "20240531");
        // One row for each kind the tests pass to Entry, which also puts the kind into rej. The
        // first steps of the table save under KP, BP and KW, so these rows have to exist before a
        // test body runs.
        for (const char* kind : {"KP", "KW", "BP"})
            ASSERT_EQ(InsertRow("defs", {{"ID", QString("RF") + kind},
                                         {"Pole", QString("RF")},
                                         {"Nazw", QString(kind)},
                                         {"Nazw2", QString(kind)},
                                         {"N1", 0},
                                         {"Akt", QString("T")},
                                         {"Anul", QString("N")},
                                         {"Wers", 0}}),
                      1);
    }
    // Runs even when an ASSERT has ended the test body early, so the "N" that one test puts into
    // RightKA3 is cleared here as well.
    void TearDown() override {
        RightKA2 = RightKA3 = "";
        PaymentDbTest::TearDown();
    }

  public:
    // Public because the step lambdas call it through a CashPaymentsTest reference, and a test
    // body, being in a derived class, may not reach a protected member that way. The entry names
    // no document: a caller adds allocations, sets fak or sets advance, otherwise the save stops
    // with NoDocumentHint.
    PaymentEntry Entry(const QString& kind, double amount, const QString& date = "20240510") {
        PaymentEntry e;
        e.kind = kind;
        e.rej = kind;
        e.date = date;
        e.alias = "ABC";
        e.clientId = "K1";
        e.nazw = "Firma ABC";
        e.amount = amount;
        e.title = "zapłata";
        return e;
    }
    // Everything a payment step changes, as one text.
    QString State() {
        // The order and spacing are part of the expected texts. An invoice with an empty Dpl ends
        // in a space, which joined with " | " gives the two spaces seen in "F3 0  | RK/5/2024".
        QStringList s;
        for (const char* f : {"F1", "F2", "F3"})
            s << QString("%1 %2 %3").arg(f).arg(Num("faktury", "Zap", f)).arg(Txt("faktury", "Dpl", f));
        for (const auto& [kb, nr] : {std::pair{"K", "RK/5/2024"}, std::pair{"K", "RK/6/2024"},
                                     std::pair{"B", "RB/5/2024"}}) {
            // Report gives both totals of a report as a pair. A KP or BP payment shows before the
            // slash and a KW payment after it, so 350/15 is 350 received and 15 paid out.
            const auto [wp, wy] = Report(kb, nr);
            s << QString("%1 %2/%3").arg(nr).arg(wp).arg(wy);
        }
        // The row counts show whether a change rewrote its rows or left extra ones: platn has one
        // row per payment, platny one per document paid by it, and an advance adds to platn alone.
        s << QString("platn %1 platny %2").arg(Count("platn")).arg(Count("platny"));
        return s.join(" | ");
    }
};

// One line of the table. A step fills either notice or state, and a non-empty notice is what makes
// the loop treat it as a refusal.
struct Step {
    const char* name;
    // The map carries payment IDs from the step that saved a payment to later steps that change or
    // delete it, under keys such as "multi" and "partial".
    std::function<PaymentResult(CashPaymentsTest&, std::map<QString, QString>&)> run;
    QString notice;  // a refused step: its text, and nothing changes
    QString state;   // the state after a successful step
};

// The steps run on one database and build on each other, so every expected state includes the
// effect of the earlier successful steps. Inserting, removing or reordering a step means
// recalculating the states after it.
TEST_P(CashPaymentsTest, SaveChangeAndDeleteKeepDocumentsAndReportsRight) {
    // The tables handed to the check that breaks a step. They cover the payment, its allocations,
    // the invoices and the reports, which a successful step may write together.
    const QStringList tables{"platn", "platny", "faktury", "rapkb"};
    const std::vector<Step> steps{
        {"several documents",
         [](CashPaymentsTest& t, auto& ids) {
             // The amount equals the allocations, 100 + 250 = 350. Both invoices reach their full
             // value and get the payment's date, and the May report receives 350 once, from one
             // platn row with two platny rows.
             PaymentEntry e = t.Entry("KP", 350);
             e.allocations = {{"F1", "FV/1", 100}, {"F2", "FV/2", 250}};
             const PaymentResult r = SaveNewPayment(e);
             ids["multi"] = r.id;
             return r;
         },
         {},
         "F1 100 20240510 | F2 250 20240510 | F3 0  | RK/5/2024 350/0 | RK/6/2024 0/0 | "
         "RB/5/2024 0/0 | platn 1 platny 2"},
        {"several documents not adding up",
         [](CashPaymentsTest& t, auto&) {
             // The allocations still add up to 350 while the amount is 300, so the save is refused
             // and neither invoice is paid a second time.
             PaymentEntry e = t.Entry("KP", 300);
             e.allocations = {{"F1", "FV/1", 100}, {"F2", "FV/2", 250}};
             return SaveNewPayment(e);
         },
         "Wybrano Płatność z kilku faktur\r\rWartość tych faktur nie jest zgodna z kwotą wpłaty"},
        {"partial payment of one document",
         [](CashPaymentsTest& t, auto& ids) {
             // A single allocation of 40 against an invoice of 50 leaves it partly paid, so its
             // Dpl stays empty. The May report grows from 350 to 390.
             PaymentEntry e = t.Entry("KP", 40);
             e.allocations = {{"F3", "FV/3", 40}};
             const PaymentResult r = SaveNewPayment(e);
             ids["partial"] = r.id;
             return r;
         },
         {},
         "F1 100 20240510 | F2 250 20240510 | F3 40  | RK/5/2024 390/0 | RK/6/2024 0/0 | "
         "RB/5/2024 0/0 | platn 2 platny 3"},
        {"partial payment raised over the due",
         [](CashPaymentsTest& t, auto& ids) {
             // The old 40 is replaced, not added to: F3 goes to 70 and not 110, and the report to
             // 390 - 40 + 70 = 420. As 70 covers the invoice's 50, F3 now gets its Dpl, and the
             // row counts stay the same.
             PaymentEntry e = t.Entry("KP", 70);
             e.fak = "FV/3";
             e.docId = "F3";
             e.nr = 2;
             return SaveChangedPayment(ids["partial"], e);
         },
         {},
         "F1 100 20240510 | F2 250 20240510 | F3 70 20240510 | RK/5/2024 420/0 | RK/6/2024 0/0 | "
         "RB/5/2024 0/0 | platn 2 platny 3"},
        {"its date moved to the next report",
         [](CashPaymentsTest& t, auto& ids) {
             // The June date takes 70 out of the May report, 420 - 70 = 350, and puts it into the
             // June one. F3 keeps 20240510 as its Dpl, because it was already paid in full before
             // the payment was moved.
             PaymentEntry e = t.Entry("KP", 70, "20240603");
             e.fak = "FV/3";
             e.nr = 2;
             const PaymentResult r = SaveChangedPayment(ids["partial"], e);
             // Checked on success alone, since the same lambda also runs while statements are
             // being broken and then returns a failed result.
             if (r.ok) EXPECT_EQ(r.rapK, "RK/6/2024");
             return r;
         },
         {},
         "F1 100 20240510 | F2 250 20240510 | F3 70 20240510 | RK/5/2024 350/0 | "
         "RK/6/2024 70/0 | RB/5/2024 0/0 | platn 2 platny 3"},
        {"the amount of several documents cannot change",
         [](CashPaymentsTest& t, auto& ids) {
             // This payment covers two invoices, and an amount of 300 instead of 350 would not say
             // which of them loses 50. The change is refused and the state stays as it was.
             return SaveChangedPayment(ids["multi"], t.Entry("KP", 300));
         },
         "nie mozna zmieniać wartości"},
        {"the title of several documents can",
         [](CashPaymentsTest& t, auto& ids) {
             // The amount has to be repeated as 350, because a different one would meet the
             // refusal of the step before. With it unchanged the title is saved and no total
             // moves.
             PaymentEntry e = t.Entry("KP", 350);
             e.nr = 1;
             e.title = "nowy tytuł";
             return SaveChangedPayment(ids["multi"], e);
         },
         {},
         "F1 100 20240510 | F2 250 20240510 | F3 70 20240510 | RK/5/2024 350/0 | "
         "RK/6/2024 70/0 | RB/5/2024 0/0 | platn 2 platny 3"},
        {"a typed number finds its document; a bank receipt goes to the bank report",
         [](CashPaymentsTest& t, auto& ids) {
             // The entry has the document's number but neither docId nor allocations, yet a platny
             // row appears and F1 rises from 100 to 130. Its Dpl stays, and the 30 goes to the
             // bank report while the cash reports are untouched.
             PaymentEntry e = t.Entry("BP", 30);
             e.fak = "FV/1";
             e.bankN = "11 2222";
             const PaymentResult r = SaveNewPayment(e);
             ids["bank"] = r.id;
             return r;
         },
         {},
         "F1 130 20240510 | F2 250 20240510 | F3 70 20240510 | RK/5/2024 350/0 | "
         "RK/6/2024 70/0 | RB/5/2024 30/0 | platn 3 platny 4"},
        {"an advance without a document",
         [](CashPaymentsTest& t, auto& ids) {
             // With advance set the payment is accepted without a document: platn grows to 4,
             // platny stays at 4 and no invoice changes. Being a KW payment, the 15 lands in the
             // second total of the May report.
             PaymentEntry e = t.Entry("KW", 15);
             e.advance = true;
             const PaymentResult r = SaveNewPayment(e);
             ids["advance"] = r.id;
             return r;
         },
         {},
         "F1 130 20240510 | F2 250 20240510 | F3 70 20240510 | RK/5/2024 350/15 | "
         "RK/6/2024 70/0 | RB/5/2024 30/0 | platn 4 platny 4"},
        {"one document removed from a payment",
         [](CashPaymentsTest&, auto& ids) {
             // RemovePaymentAllocation takes the ID of the platny row, while the map holds payment
             // IDs, so the row is looked up by payment and document. F1 falls from 130 to the
             // bank's 30 and loses its Dpl, the report falls from 350 to 250, and the payment
             // stays with its 250 for F2, which the next step deletes.
             return RemovePaymentAllocation(
                 QueryValue("SELECT ID FROM " + Tab("platny") + " WHERE IDp = ? AND IDd = ?",
                            {ids["multi"], "F1"})
                     .toString());
         },
         {},
         "F1 30  | F2 250 20240510 | F3 70 20240510 | RK/5/2024 250/15 | RK/6/2024 70/0 | "
         "RB/5/2024 30/0 | platn 4 platny 3"},
        {"a payment deleted",
         [](CashPaymentsTest&, auto& ids) { return DeletePayment(ids["multi"]); },
         {},
         "F1 30  | F2 0  | F3 70 20240510 | RK/5/2024 0/15 | RK/6/2024 70/0 | RB/5/2024 30/0 | "
         "platn 3 platny 2"},
        {"a free payment deleted",
         [](CashPaymentsTest&, auto& ids) { return DeletePayment(ids["advance"]); },
         {},
         "F1 30  | F2 0  | F3 70 20240510 | RK/5/2024 0/0 | RK/6/2024 70/0 | RB/5/2024 30/0 | "
         "platn 2 platny 2"},
        {"a deleted payment is gone",
         [](CashPaymentsTest&, auto& ids) { return DeletePayment(ids["multi"]); },
         "Nie znaleziono płatności"},
    };
    // Declared outside the loop so that an ID saved by one step is still there for the later ones.
    std::map<QString, QString> ids;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (!step.notice.isEmpty()) {
            // A refusal is compared with the state just before it, so it needs no expected state
            // in the table and a partial write would show up here.
            const QString before = State();
            const PaymentResult r = step.run(*this, ids);
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(S(r.notice), S(step.notice));
            EXPECT_EQ(S(State()), S(before));
            continue;
        }
        // The step is run with its statements made to fail and has to leave the tables as they
        // were. The state checked afterwards has to be that of one successful run, so rows left by
        // a broken run would spoil the counts.
        test::ExpectAtomicAtEveryStatement(
            [&] {
                const PaymentResult r = step.run(*this, ids);
                // A failed save may explain itself in any of three fields, so all are joined to
                // give the outcome a text whichever was filled.
                return test::SaveOutcome{r.ok, r.error + r.notice + r.hint};
            },
            tables);
        EXPECT_EQ(S(State()), S(step.state));
    }
}

// The blocks share one database and later totals count on earlier payments: the bank payment of 20
// saved midway is still expected in the last line.
TEST_P(CashPaymentsTest, ChecksRightsNumbersAndClients) {
    // The checks in their order, each at its field.
    struct Case {
        // Spoils one field of an otherwise ordinary entry; the hint and the field are what the
        // save has to answer with.
        std::function<void(PaymentEntry&)> change;
        QString hint, field;
    };
    // No entry here names a document, so each of the first four would also fail the last check.
    // Getting their own hint proves that their check comes earlier. An amount of 0.004 is under
    // half a grosz and counts as none, and a title of one space counts as empty.
    for (const Case& c : std::vector<Case>{
             {[](PaymentEntry& e) { e.rej.clear(); }, NoRegisterHint, "CBr"},
             {[](PaymentEntry& e) { e.alias.clear(); }, NoClientHint, "Ealias"},
             {[](PaymentEntry& e) { e.amount = 0.004; }, NoAmountHint, "Ew"},
             {[](PaymentEntry& e) { e.title = " "; }, NoTitleHint, "Etyt"},
             {[](PaymentEntry&) {}, NoDocumentHint, "Edok"}}) {
        PaymentEntry e = Entry("KP", 10);
        c.change(e);
        const PaymentResult r = SaveNewPayment(e);
        EXPECT_EQ(S(r.hint), S(c.hint));
        EXPECT_EQ(S(r.field), S(c.field));
    }
    EXPECT_EQ(Count("platn"), 0);

    // A number another payment has by now gives the next one and says so.
    PaymentEntry e = Entry("KP", 10);
    // As an advance the entry needs no document, which leaves the numbering as the only thing that
    // varies between the three saves.
    e.advance = true;
    const PaymentResult first = SaveNewPayment(e);
    ASSERT_TRUE(first) << S(first.error);
    EXPECT_EQ(first.nrR, "KP/1/2024");
    // 1 was given to the first payment, so this save succeeds with 2 and reports the replacement
    // in notice. A notice therefore does not mean that the save was refused; ok decides that.
    e.nr = 1;
    const PaymentResult second = SaveNewPayment(e);
    ASSERT_TRUE(second) << S(second.error);
    EXPECT_EQ(second.nrR, "KP/2/2024");
    EXPECT_EQ(S(second.notice), "Jest już płatność z nr KP/1/2024 Program nada kolejny numer");
    // A chosen free number is kept.
    e.nr = 7;
    // The next number in turn would be 3, so the 7 shows that a free number is not pulled back
    // into sequence.
    EXPECT_EQ(SaveNewPayment(e).nrR, "KP/7/2024");

    // The client's key follows the alias typed, never an earlier client's.
    AddClient("K2", "XYZ", "Inna ", "firma");
    // Entry fills in K1 as the client's key, so changing the alias alone gives an entry whose key
    // and alias disagree. The stored IDk has to be K2, found from the alias.
    e = Entry("KP", 5);
    e.advance = true;
    e.alias = "XYZ";  // the editor still kept K1
    PaymentResult r = SaveNewPayment(e);
    ASSERT_TRUE(r);
    EXPECT_EQ(Txt("platn", "IDk", r.id), "K2");
    // No client with this alias has been added. The payment is still saved, with an empty IDk
    // instead of the K1 left in the entry.
    e.alias = "NOWY";
    r = SaveNewPayment(e);
    ASSERT_TRUE(r);
    EXPECT_EQ(Txt("platn", "IDk", r.id), "");

    // A change keeps the firm's account of a bank payment the editor does not offer.
    PaymentEntry b = Entry("BP", 20);
    b.advance = true;
    b.bankN = "99 8888";
    // From here r stays the result of this bank payment, and the checks on rights at the end use
    // its ID. Storing another result in r in between would point them at the wrong payment.
    r = SaveNewPayment(b);
    ASSERT_TRUE(r) << S(r.error);
    b.bankN.clear();
    b.title = "inny";
    ASSERT_TRUE(SaveChangedPayment(r.id, b));
    EXPECT_EQ(Txt("platn", "BankN", r.id), "99 8888");

    // A bank payment goes to the report of the day the money came in, and follows it.
    AddReport("B6", "B", "RB/6/2024", "20240601", "20240630");
    // The payment's own date remains 20240510 throughout, so the report can change through
    // receiptDate alone: 20240603 selects the June report and 20240520 the May one.
    PaymentEntry in = Entry("BP", 12);
    in.advance = true;
    in.receiptDate = "20240603";
    PaymentResult late = SaveNewPayment(in);
    ASSERT_TRUE(late) << S(late.error);
    EXPECT_EQ(late.rapK, "RB/6/2024");
    in.receiptDate = "20240520";
    late = SaveChangedPayment(late.id, in);
    ASSERT_TRUE(late) << S(late.error);
    EXPECT_EQ(late.rapK, "RB/5/2024");
    EXPECT_EQ(Report("B", "RB/6/2024"), std::pair(0.0, 0.0));
    // The 20 of the earlier bank payment plus this 12. June is back to zero, so the change moved
    // the amount without leaving a copy behind.
    EXPECT_EQ(Report("B", "RB/5/2024"), std::pair(32.0, 0.0));
    // Takes the 12 out again, so that the May bank report holds just the 20 expected at the end.
    ASSERT_TRUE(DeletePayment(late.id));

    // Without the right to change, nothing is changed or deleted.
    RightKA3 = "N";
    test::TestUi().Reset();
    // A different amount makes an unwanted change visible: had it gone through, both the payment
    // and the report would show 50 instead of 20.
    b.amount = 50;
    EXPECT_FALSE(SaveChangedPayment(r.id, b));
    EXPECT_FALSE(DeletePayment(r.id));
    EXPECT_DOUBLE_EQ(Num("platn", "Wart", r.id), 20);
    EXPECT_EQ(Report("B", "RB/5/2024"), std::pair(20.0, 0.0));
}

// A document's payment date is the day it became paid in full: money paid over it later, and
// that money taken back, leave the day as it was; taking back what paid it clears it.
TEST_P(CashPaymentsTest, AnOverpaymentKeepsTheDayTheDocumentWasPaidOn) {
    // Pays F1 through one allocation and returns the payment's ID for a later delete. The result
    // is checked with EXPECT because an ASSERT cannot be used in a function that returns a value.
    auto pay = [&](double amount, const QString& date) {
        PaymentEntry e = Entry("KP", amount, date);
        e.allocations = {{"F1", "FV/1", amount}};
        const PaymentResult r = SaveNewPayment(e);
        EXPECT_TRUE(r.ok) << S(r.error);
        return r.id;
    };
    auto state = [&] {
        return QString("%1 %2").arg(Num("faktury", "Zap", "F1")).arg(Txt("faktury", "Dpl", "F1"));
    };
    struct Case {
        const char* name;
        std::function<void()> run;
        const char* state;
    };
    // Filled while the cases run and read by later ones. The lambdas capture them by reference,
    // since the whole list is built before the first payment exists.
    QString part, rest, over;
    // The invoice is worth 100. 60 + 40 reaches it on 20240510, and the extra 15 neither moves
    // that day nor clears it when deleted. Deleting the 40 drops it to 60 and empties the date, so
    // the later 50, giving 110, sets a new one.
    for (const Case& c : std::vector<Case>{
             {"a part", [&] { part = pay(60, "20240505"); }, "60 "},
             {"the rest", [&] { rest = pay(40, "20240510"); }, "100 20240510"},
             {"paid over", [&] { over = pay(15, "20240528"); }, "115 20240510"},
             {"the over-payment deleted", [&] { ASSERT_TRUE(DeletePayment(over)); }, "100 20240510"},
             {"the rest deleted", [&] { ASSERT_TRUE(DeletePayment(rest)); }, "60 "},
             {"paid in full again by an over-payment", [&] { over = pay(50, "20240603"); },
              "110 20240603"}}) {
        SCOPED_TRACE(c.name);
        c.run();
        EXPECT_EQ(S(state()), c.state);
    }
}

// With numbers restarting every month and a template without the month, the reports of two months
// share one number: a payment goes into the report of its own day only, and comes out of it
// alone.
TEST_P(CashPaymentsTest, AReportNumberOfTwoMonthsTakesThePaymentIntoItsOwnMonthOnly) {
    AddReport("M7", "K", "RK/1/2024", "20240701", "20240731");
    AddReport("M8", "K", "RK/1/2024", "20240801", "20240831");
    // Read by the reports' IDs, because the number names both. The July total comes first, then
    // August.
    auto totals = [&] {
        return QString("%1 %2").arg(Num("rapkb", "Wp", "M7")).arg(Num("rapkb", "Wp", "M8"));
    };
    PaymentEntry e = Entry("KP", 30, "20240805");
    e.advance = true;
    PaymentResult r = SaveNewPayment(e);
    ASSERT_TRUE(r) << S(r.error);
    // This text would be the same had the wrong month been chosen; the totals on the next line are
    // what tell the two reports apart.
    EXPECT_EQ(r.rapK, "RK/1/2024");
    EXPECT_EQ(S(totals()), "0 30");
    // The new amount replaces the old one, so August has to show 45 and not 30 + 45 = 75. July
    // must not lose the 30 either, although its report has the number stored with the payment.
    e.amount = 45;
    r = SaveChangedPayment(r.id, e);
    ASSERT_TRUE(r) << S(r.error);
    EXPECT_EQ(S(totals()), "0 45");
    // Moving the day to July takes 45 from one report and gives it to the other while the number
    // stays the same, so an unchanged number does not mean an unchanged report.
    e.date = "20240710";
    r = SaveChangedPayment(r.id, e);
    ASSERT_TRUE(r) << S(r.error);
    EXPECT_EQ(S(totals()), "45 0");
    ASSERT_TRUE(DeletePayment(r.id));
    EXPECT_EQ(S(totals()), "0 0");
}

// A compensation as its editor stores it (header "M" of the family "M", one allocation per
// document with the document's own family), deleted or cut down from the payments list: each
// document gets back what was allocated to it, whatever side it is on.
TEST_P(CashPaymentsTest, ACompensationDeletedFromTheListGivesBackBothSides) {
    // The compensation is inserted as plain rows below, with no save to update the documents.
    // Their paid amounts and dates and the report's total are therefore set by hand to what such a
    // save would have left.
    ASSERT_EQ(UpdateRowById("faktury", {{"Zap", 100.0}, {"Dpl", QString("20240510")}}, "F1"), 1);
    ASSERT_EQ(InsertRow("zakupy", {{"ID", QString("Z1")},
                                   {"Typ", QString("VAT")},
                                   {"NrR", QString("ZK/1")},
                                   {"Fak", QString("D/77")},
                                   {"Wart", 100.0},
                                   {"Zap", 100.0},
                                   {"Dpl", QString("20240510")},
                                   {"Alias", QString("ABC")},
                                   {"IDk", QString("K1")},
                                   {"Akt", QString("T")},
                                   {"Anul", QString("N")},
                                   {"Wers", 0}}),
              1)
        << S(LastExecError);
    AddReport("M5", "M", "RM/5/2024", "20240501", "20240531");
    ASSERT_EQ(UpdateRowById("rapkb", {{"Wy", 100.0}}, "M5"), 1);
    // Writes one platn header of 100 and two platny rows of 100. An allocation's ID is the
    // payment's ID, a dot and the document's, which is how "C2.Z1" can be named later without a
    // query.
    auto compensation = [&](const QString& id) {
        ASSERT_EQ(InsertRow("platn", {{"ID", id},
                                      {"KB", QString("M")},
                                      {"Ki", QString("x")},
                                      {"NrR", "KOM/" + id},
                                      {"Rej", QString("KOM")},
                                      {"Data", QString("20240510")},
                                      {"RapK", QString("RM/5/2024")},
                                      {"Alias", QString("ABC")},
                                      {"IDk", QString("K1")},
                                      {"RFp", QString("M")},
                                      {"Wart", 100.0},
                                      {"Wal", QString("PLN")},
                                      {"Akt", QString("T")},
                                      {"Anul", QString("N")},
                                      {"Wers", 0}}),
                  1)
            << S(LastExecError);
        // The family differs from the header's "M" and leads to the document's table: "SP" to F1
        // in faktury, "ZA" to Z1 in zakupy. Going by the header's family would find neither.
        for (const auto& [family, doc] : {std::pair{"SP", "F1"}, std::pair{"ZA", "Z1"}})
            ASSERT_EQ(InsertRow("platny", {{"ID", id + "." + doc},
                                           {"IDp", id},
                                           {"Data", QString("20240510")},
                                           {"NrR", "KOM/" + id},
                                           {"RFp", QString(family)},
                                           {"IDd", QString(doc)},
                                           {"Wart", 100.0},
                                           {"Wal", QString("PLN")},
                                           {"Akt", QString("T")},
                                           {"Anul", QString("N")},
                                           {"Wers", 0}}),
                      1)
                << S(LastExecError);
    };
    // Shows both documents and the second total of the "M" report, the one set to 100 by hand
    // above.
    auto paid = [&] {
        return QString("F1 %1 %2 | Z1 %3 %4 | RM %5")
            .arg(Num("faktury", "Zap", "F1"))
            .arg(Txt("faktury", "Dpl", "F1"))
            .arg(Num("zakupy", "Zap", "Z1"))
            .arg(Txt("zakupy", "Dpl", "Z1"))
            .arg(Report("M", "RM/5/2024").second);
    };
    const QStringList tables{"platn", "platny", "faktury", "zakupy", "rapkb"};

    compensation("C1");
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const PaymentResult r = DeletePayment("C1");
            return test::SaveOutcome{r.ok, r.error + r.notice};
        },
        tables);
    // The report drops by the header's 100 once, not by the 200 that the two allocations add up
    // to.
    EXPECT_EQ(S(paid()), "F1 0  | Z1 0  | RM 0");
    EXPECT_EQ(Count("platn"), 0);
    EXPECT_EQ(Count("platny"), 0);

    // One document taken off a compensation: that document alone is unpaid again.
    ASSERT_EQ(UpdateRowById("faktury", {{"Zap", 100.0}, {"Dpl", QString("20240510")}}, "F1"), 1);
    ASSERT_EQ(UpdateRowById("zakupy", {{"Zap", 100.0}, {"Dpl", QString("20240510")}}, "Z1"), 1);
    ASSERT_EQ(UpdateRowById("rapkb", {{"Wy", 100.0}}, "M5"), 1);
    compensation("C2");
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const PaymentResult r = RemovePaymentAllocation("C2.Z1");
            return test::SaveOutcome{r.ok, r.error + r.notice};
        },
        tables);
    // Z1 loses its amount and date while F1 keeps both. The report goes from 100 to 0, because the
    // allocation taken off was 100.
    EXPECT_EQ(S(paid()), "F1 100 20240510 | Z1 0  | RM 0");
}

// Runs the TEST_P bodies above once for each engine that AllEngines lists; without it they would
// have no parameter to run with.
INSTANTIATE_TEST_SUITE_P(Engines, CashPaymentsTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
