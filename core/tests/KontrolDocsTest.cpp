// Documents: discarding a user's unsaved drafts (and keeping them while the user works on another
// computer), the paid amount of documents, the cash and bank reports and payment allocations.
#include "core/Texts.h"
#include "core/tests/KontrolTest.h"

namespace trovela {
namespace {

using test::CardSpec;
using test::KontrolDbTest;
using test::S;
using test::SetSetting;

// A draft is a row whose Akt is "$". The discard has to find one user's draft headers and lines,
// remove them and undo what the lines did to card A. Rows of a second user and a saved document
// stand beside them, so a test sees at once when the discard reaches too far.
class DraftsTest : public KontrolDbTest {
  protected:
    // Anul follows from Akt: a draft header ("$") is stored with "T", any other with "N". An
    // ASSERT in here ends only this helper, not the test that called it.
    void AddHeader(const QString& id, const QString& nrR, const QString& akt, const QString& uz) {
        ASSERT_EQ(InsertRow("faktury", {{"ID", id},
                                        {"NrR", nrR},
                                        {"Rej", QString("FV")},
                                        {"Akt", akt},
                                        {"Anul", QString(akt == "$" ? "T" : "N")},
                                        {"UZ", uz},
                                        {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    // Unlike a draft header, a draft line keeps Anul "N". The helper writes to spec alone, so the
    // caller must set the card's figures as if the line had already been posted.
    void AddLine(const QString& id, const QString& idf, const QString& typ, const QString& pr,
                 double il, const QString& uz, const QString& akt = "$") {
        ASSERT_EQ(InsertRow("spec", {{"ID", id},
                                     {"IDf", idf},
                                     {"Kod", QString("A")},
                                     {"Mag", QString("1")},
                                     {"Typ", typ},
                                     {"PR", pr},
                                     {"il", il},
                                     {"Akt", akt},
                                     {"Anul", QString("N")},
                                     {"UZ", uz},
                                     {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    // The card as the editors left it: 10 on stock, then jan's draft issue of 3 and draft
    // correction receipt of 2 posted, and ewa's draft issue of 1.
    void SetUpDrafts() {
        // From pz 10, ro 0, stan 10: the issue of 3 gives ro 3 and stan 7, the KZP receipt of 2
        // gives pz 12 and stan 9, ewa's issue of 1 gives ro 4 and stan 8. The 7 of the saved L5 is
        // not part of these figures; L5 is there to show that a line with Akt "T" stays.
        CardSpec a;
        a.kod = "A";
        a.pz = 12;
        a.ro = 4;
        a.stan = 8;
        AddCard(a);
        AddHeader("H1", "FV/$1", "$", "jan");
        AddHeader("H2", "FV/$2", "$", "ewa");
        AddHeader("H3", "FV/1/2024/03", "T", "jan");
        AddLine("L1", "H1", "VAT", "R", 3, "jan");
        AddLine("L2", "H1", "KZP", "P", 2, "jan");
        AddLine("L3", "H1", "PRO", "R", 5, "jan");  // a pro-forma line never moved stock
        AddLine("L4", "H2", "VAT", "R", 1, "ewa");
        AddLine("L5", "H3", "VAT", "R", 7, "jan", "T");  // saved
    }
    // The ID joins the alias and the computer name, so one user can have a session row for each of
    // several computers.
    void AddSession(const QString& alias, const QString& komp) {
        ASSERT_EQ(InsertRow("uzytak", {{"ID", "UA." + alias + komp},
                                       {"Alias", alias},
                                       {"Komp", komp},
                                       {"Akt", QString("T")},
                                       {"Anul", QString("N")},
                                       {"Wers", 0}}),
                  1);
    }
    // Sorted by ID, so the joined list can be compared with a fixed string whatever order the
    // engine returns rows in. EXPECT is used because an ASSERT cannot stand in a function that
    // returns a value.
    QStringList Ids(const QString& table) {
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, "SELECT ID FROM " + Tab(table) + " ORDER BY ID"));
        QStringList ids;
        for (; !ds.Eof(); ds.Next()) ids << ds.Str("ID");
        return ids;
    }
};

TEST_P(DraftsTest, TheUsersDraftsGoAndTheirStockComesBack) {
    SetUpDrafts();
    AddSession("jan", "komp1");  // this computer's own session (names ignore case)
    // This session is on another computer but belongs to another user, so it must not hold back
    // jan's drafts.
    AddSession("ewa", "KOMP2");
    const DraftDiscard d = K().DiscardUnsavedDocuments(true, "faktury");
    ASSERT_TRUE(d);
    EXPECT_FALSE(d.keptForOtherSession);
    EXPECT_EQ(d.documents, 1);
    // L1, L2 and L3: the pro-forma line is counted as removed although it gives no stock back.
    EXPECT_EQ(d.lines, 3);
    ASSERT_EQ(test::TestUi().notices.size(), 1);
    EXPECT_EQ(S(test::TestUi().notices[0]),
              "Nie zapisano dokumentu FV/$1\n\n Dokument zostanie usunięty a stany w kartotece "
              "przywrócone");
    EXPECT_EQ(S(Ids("faktury").join(",")), "H2,H3");
    EXPECT_EQ(S(Ids("spec").join(",")), "L4,L5");
    // The issue given back, the correction's receipt taken back; ewa's issue stays.
    const test::CardState a = Card("A");
    // stan is 8 + 3 - 2 = 9, ro is 4 - 3 = 1 and pz is 12 - 2 = 10. Had the pro-forma L3 been
    // given back as well, stan would be 14.
    EXPECT_NEAR(a.stan, 9, 1e-9);
    EXPECT_NEAR(a.ro, 1, 1e-9);
    EXPECT_NEAR(a.pz, 10, 1e-9);

    // Nothing more to discard: no notice, nothing changed.
    test::TestUi().Reset();
    // ewa's draft H2 is still in the table here, so the empty result also shows that another
    // user's draft brings no notice.
    const DraftDiscard again = K().DiscardUnsavedDocuments(true, "faktury");
    EXPECT_TRUE(again);
    EXPECT_EQ(again.documents + again.lines, 0);
    EXPECT_TRUE(test::TestUi().notices.isEmpty());
}

TEST_P(DraftsTest, ADocumentOpenOnAnotherComputerIsKept) {
    SetUpDrafts();
    AddSession("jan", "KOMP2");  // jan is logged in on the other computer as well
    // Keeping the drafts counts as success: the result is true, and keptForOtherSession is what
    // tells the caller that they were left in place.
    DraftDiscard d = K().DiscardUnsavedDocuments(true, "faktury");
    EXPECT_TRUE(d);
    EXPECT_TRUE(d.keptForOtherSession);
    EXPECT_TRUE(test::TestUi().notices.isEmpty());
    EXPECT_EQ(S(Ids("faktury").join(",")), "H1,H2,H3");
    EXPECT_EQ(S(Ids("spec").join(",")), "L1,L2,L3,L4,L5");
    EXPECT_NEAR(Card("A").stan, 8, 1e-9);

    // Once that session ends, the drafts go (without notices when not asked for).
    ASSERT_EQ(ExecSql("DELETE FROM " + Tab("uzytak")), 1);
    // The sales call must come to the same result as the general one: H1 goes with its three
    // lines, while L4 and L5 stay.
    d = K().DiscardUnsavedSalesDocuments(false, "faktury");
    EXPECT_TRUE(d);
    EXPECT_EQ(d.documents, 1);
    EXPECT_TRUE(test::TestUi().notices.isEmpty());
    EXPECT_EQ(S(Ids("spec").join(",")), "L4,L5");
}

TEST_P(DraftsTest, AFailureIsShownAndChangesNothing) {
    SetUpDrafts();
    // The first argument is false, yet the failure brings a notice: the flag silences the message
    // about discarded documents, not the one about an error.
    const DraftDiscard bad = K().DiscardUnsavedDocuments(false, "no such table");
    EXPECT_FALSE(bad);
    ASSERT_EQ(test::TestUi().notices.size(), 1);

    // The stock can no longer be given back: the headers already deleted come back too.
    test::TestUi().Reset();
    ASSERT_EQ(ExecSql("DROP TABLE " + Tab("towary")), 1) << S(LastExecError);
    const DraftDiscard d = K().DiscardUnsavedDocuments(false, "faktury");
    EXPECT_FALSE(d);
    ASSERT_EQ(test::TestUi().notices.size(), 1);
    EXPECT_FALSE(test::TestUi().notices[0].isEmpty());
    // Headers and lines must both be complete again. If the lines were gone while the card kept
    // their movement, a later discard would find nothing from which to correct the stock.
    EXPECT_EQ(S(Ids("faktury").join(",")), "H1,H2,H3");
    EXPECT_EQ(S(Ids("spec").join(",")), "L1,L2,L3,L4,L5");
}

// Every kind of draft line gives its stock back in the direction it took it: a receipt line (PR
// "P") took goods in, a VRR line took them in as well whatever its PR, any other line took them
// out, and the kinds without stock took nothing.
TEST_P(DraftsTest, EveryKindOfDraftLineGivesItsStockBackTheWayItTookIt) {
    struct Case {
        const char* typ;
        const char* pr;
        double il;
        // Signed changes, with stan = pz - ro in every row. A receipt moves pz, an issue moves ro,
        // and a kind without stock has zero in all three.
        double pz, ro, stan;  // what the draft line moved on the card
    };
    // The negative quantities test the sign: KOR with il -2 had lowered ro by 2 and raised stan by
    // 2, so its discard must raise ro and lower stan. VRR stands here with both PR values because
    // either one moves pz.
    const Case cases[] = {
        {"VAT", "R", 3, 0, 3, -3},    {"PAR", "R", 2, 0, 2, -2},    {"WZ", "R", 1.5, 0, 1.5, -1.5},
        {"RW", "R", 1, 0, 1, -1},     {"MM", "R", 2, 0, 2, -2},     {"KOR", "R", -2, 0, -2, 2},
        {"PZ", "P", 4, 4, 0, 4},      {"PW", "P", 1, 1, 0, 1},      {"MMP", "P", 2, 2, 0, 2},
        {"KZP", "P", 2, 2, 0, 2},     {"KZM", "P", -1, -1, 0, -1},  {"KZK", "R", 1, 0, 1, -1},
        {"VRR", "P", 5, 5, 0, 5},     {"VRR", "R", 2, 2, 0, 2},     {"PRO", "R", 5, 0, 0, 0},
        {"VZA", "P", 3, 0, 0, 0},     {"VWE", "P", 3, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typ) + "/" + c.pr);
        // The card and the line of the previous case go first, so that the count and the figures
        // below belong to this case alone.
        ASSERT_EQ(ExecSql("DELETE FROM " + Tab("towary")), 1);
        ASSERT_EQ(ExecSql("DELETE FROM " + Tab("spec")), 1);
        // The card as the draft line left it: 20 in, 5 out, 15 on stock before the line.
        CardSpec a;
        a.kod = "A";
        a.pz = 20 + c.pz;
        a.ro = 5 + c.ro;
        a.stan = 15 + c.stan;
        AddCard(a);
        // This test adds no header H1, so the line has to be found by its own columns and not
        // through its document.
        AddLine("L1", "H1", c.typ, c.pr, c.il, "jan");
        const DraftDiscard d = K().DiscardUnsavedDocuments(false, "faktury");
        ASSERT_TRUE(d) << S(test::TestUi().notices.join(" | "));
        EXPECT_EQ(d.lines, 1);
        const test::CardState after = Card("A");
        // For VRR with PR "R" the card starts at pz 22, ro 5, stan 17 and must return to 20, 5,
        // 15. For PRO it starts at 20, 5, 15 and must not move, though the line still counts as
        // one.
        EXPECT_NEAR(after.pz, 20, 1e-9);
        EXPECT_NEAR(after.ro, 5, 1e-9);
        EXPECT_NEAR(after.stan, 15, 1e-9);
    }
}

TEST_P(DraftsTest, DiscardFailsWholeAtEveryStatement) {
    SetUpDrafts();
    // These lines add a plain receipt and a VRR receipt to the issue, correction and pro-forma of
    // the set-up. The card is not raised for them, so the end of the test checks the remaining
    // rows and not the stock.
    AddLine("L6", "H1", "PZ", "P", 4, "jan");
    AddLine("L7", "H1", "VRR", "P", 1, "jan");
    test::ExpectAtomicAtEveryStatement(
        [&] { return test::SaveOutcome{bool(K().DiscardUnsavedDocuments(false, "faktury")), {}}; },
        {"faktury", "spec", "towary"});
    // jan's lines are gone at this point, so the runs above ended with a discard that went
    // through.
    EXPECT_EQ(S(Ids("spec").join(",")), "L4,L5");
}

// ---- payments ----------------------------------------------------------------------------------

class PaymentsTest : public KontrolDbTest {
  protected:
    // Akt starts as "N" and no payment date is set, so a later "T" or date can only come from the
    // payment under test.
    void AddDocument(const QString& table, const QString& id, double wart, double zap,
                     const QString& anul = "N") {
        ASSERT_EQ(InsertRow(table, {{"ID", id},
                                    {"Wart", wart},
                                    {"Zap", zap},
                                    {"Akt", QString("N")},
                                    {"Anul", anul},
                                    {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    // The first row is read without a test for an empty result, so the document must exist.
    std::pair<double, QString> Paid(const QString& table, const QString& id) {
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, "SELECT Zap, Akt FROM " + Tab(table) + " WHERE ID = ?", {id}));
        return {ds.Float("Zap"), ds.Str("Akt")};
    }
    // A date that was never set comes back as an empty string, because a null QVariant converts to
    // one.
    QString Dpl(const QString& table, const QString& id) {
        return QueryValue("SELECT Dpl FROM " + Tab(table) + " WHERE ID = ?", {id}).toString();
    }
    // Reports fills this by position, so the fields must stay in the order of the values there.
    // Two text fields swapped would still compile and give wrong results.
    struct Report {
        QString id, rej, nrR, data, dataK, wsk;
        double wp = 0, wy = 0, sp = 0;
        int nr = 0;
    };
    // The dates are text in the form yyyymmdd, so sorting by Data puts the reports in order of
    // time.
    QList<Report> Reports(const QString& kb) {
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds,
                              "SELECT ID, Rej, NrR, Data, DataK, Wsk, Wp, Wy, Sp, Nr FROM " +
                                  Tab("rapkb") + " WHERE KB = ? ORDER BY Data",
                              {kb}));
        QList<Report> out;
        for (; !ds.Eof(); ds.Next())
            out << Report{ds.Str("ID"),    ds.Str("Rej"),    ds.Str("NrR"),  ds.Str("Data"),
                          ds.Str("DataK"), ds.Str("Wsk"),    ds.Float("Wp"), ds.Float("Wy"),
                          ds.Float("Sp"),  int(ds.Int("Nr"))};
        return out;
    }
};

TEST_P(PaymentsTest, APaymentAddsToThePaidAmountAndDatesTheFullPayment) {
    // The odd 40.004 tests the rounding to two places: unrounded, the first payment would give
    // 50.004 and miss the expected 50 by far more than the tolerance.
    AddDocument("faktury", "F1", 100, 40.004);
    AddDocument("zakupy", "Z1", 50, 0, "T");  // deleted documents are found too
    AddDocument("zams", "O1", 80, 0);

    EXPECT_EQ(S(K().AddDocumentPayment("SP", "F1", "20240310", 10)), "OK");
    EXPECT_NEAR(Paid("faktury", "F1").first, 50, 1e-9);  // 40.00 + 10
    EXPECT_EQ(S(Dpl("faktury", "F1")), "");
    EXPECT_TRUE(K().DataChanged);
    // 50 + 50 reaches the Wart of 100, so the date of this payment becomes Dpl. The 10 before it
    // brought Zap only to 50 and left Dpl empty.
    EXPECT_EQ(S(K().AddDocumentPayment("SP", "F1", "20240312", 50)), "OK");
    EXPECT_NEAR(Paid("faktury", "F1").first, 100, 1e-9);
    EXPECT_EQ(S(Dpl("faktury", "F1")), "20240312");
    EXPECT_EQ(S(Paid("faktury", "F1").second), "T");
    // Taking a payment back lowers the paid amount and leaves the payment date.
    EXPECT_EQ(S(K().AddDocumentPayment("SP", "F1", "20240315", -30)), "OK");
    // Zap is now below Wart while Dpl is still filled, so a date in Dpl alone does not prove that
    // the document is fully paid.
    EXPECT_NEAR(Paid("faktury", "F1").first, 70, 1e-9);
    EXPECT_EQ(S(Dpl("faktury", "F1")), "20240312");

    EXPECT_EQ(S(K().AddDocumentPayment("ZA", "Z1", "20240301", 50)), "OK");
    EXPECT_EQ(S(Dpl("zakupy", "Z1")), "20240301");
    // "ZS" and "OF" both lead to the table zams, so O1 can be paid with one code and reversed with
    // the other.
    EXPECT_EQ(S(K().AddDocumentPayment("ZS", "O1", "20240301", 80)), "OK");
    EXPECT_NEAR(Paid("zams", "O1").first, 80, 1e-9);
    EXPECT_EQ(S(K().AddDocumentPayment("OF", "O1", "20240301", -80)), "OK");
    EXPECT_NEAR(Paid("zams", "O1").first, 0, 1e-9);

    // A missing document gives a message, but an empty or unknown code gives an empty string.
    // Callers must therefore compare with "OK"; an empty answer does not mean success.
    EXPECT_EQ(S(K().AddDocumentPayment("SP", "NOPE", "20240301", 5)), "Nie znaleziono dokumentu");
    EXPECT_EQ(S(K().AddDocumentPayment("", "F1", "20240301", 5)), "");
    EXPECT_EQ(S(K().AddDocumentPayment("XX", "F1", "20240301", 5)), "");
    EXPECT_NEAR(Paid("faktury", "F1").first, 70, 1e-9);
}

TEST_P(PaymentsTest, CashReportsAreFoundStretchedOrStarted) {
    // No report yet: a first open report of the register takes the payment.
    ASSERT_TRUE(K().PostToCashReport("", "i", "20240310", 100.4)) << S(LastExecError);
    // The payment was posted with an empty channel and is looked up under "K": empty counts as the
    // cash channel, whose register here is RK.
    QList<Report> k = Reports("K");
    ASSERT_EQ(k.size(), 1);
    EXPECT_EQ(S(k[0].rej), "RK");
    EXPECT_EQ(S(k[0].nrR), "RK/1/2024");
    EXPECT_EQ(k[0].nr, 1);
    EXPECT_EQ(S(k[0].data), "20240310");
    EXPECT_EQ(S(k[0].dataK), "20240310");
    EXPECT_EQ(S(k[0].wsk), "o");
    EXPECT_NEAR(k[0].wp, 100.4, 1e-9);
    // The counter holds whole units, 100 for 100.4, while the report keeps the exact amount. It
    // lives in three places that must agree: this global, the tag ikasa in the loaded settings and
    // the same tag in the table defs.
    EXPECT_EQ(CashOnHandCounter, 100);
    EXPECT_EQ(S(GetTagValue(Settings().Memo("INFO"), "ikasa")), "100");
    EXPECT_EQ(S(GetTagValue(QueryValue("SELECT Nazw4 FROM " + Tab("defs") + " WHERE Pole = ?",
                                       {QString("INFO")})
                                .toString(),
                            "ikasa")),
              "100");

    // A payout on a covered date; later and earlier dates stretch the report.
    ASSERT_TRUE(K().PostToCashReport("K", "o", "20240310", 30));
    // 20240320 lies after DataK, so DataK moves up to it. 20240301 lies before Data, so Data moves
    // back to it. 20240315 then falls inside the period and changes only the sums.
    ASSERT_TRUE(K().PostToCashReport("K", "i", "20240320", 10));
    ASSERT_TRUE(K().PostToCashReport("K", "o", "20240301", 5));
    ASSERT_TRUE(K().PostToCashReport("K", "i", "20240315", -20.4));  // a receipt taken back
    k = Reports("K");
    ASSERT_EQ(k.size(), 1);
    EXPECT_EQ(S(k[0].data), "20240301");
    EXPECT_EQ(S(k[0].dataK), "20240320");
    // wp is 100.4 + 10 - 20.4 = 90 and wy is 30 + 5 = 35: a receipt taken back lowers wp and does
    // not count as a payout. The counter follows the balance, 90 - 35 = 55.
    EXPECT_NEAR(k[0].wp, 90, 1e-9);
    EXPECT_NEAR(k[0].wy, 35, 1e-9);
    EXPECT_EQ(CashOnHandCounter, 55);

    // Bank reports of the register named by the settings; the cash counter is not touched.
    SetSetting("RB", "BANK1");
    ASSERT_TRUE(K().PostToCashReport("B", "i", "20240305", 500));
    QList<Report> b = Reports("B");
    ASSERT_EQ(b.size(), 1);
    EXPECT_EQ(S(b[0].rej), "BANK1");
    EXPECT_EQ(S(b[0].nrR), "BANK1/1/2024");
    EXPECT_EQ(CashOnHandCounter, 55);
    // A report of the channel whose period covers the date takes it, whatever its register.
    ASSERT_EQ(InsertRow("rapkb", {{"ID", QString("RV1")},
                                  {"KB", QString("V")},
                                  {"Rej", QString("KARTY")},
                                  {"Data", QString("20240401")},
                                  {"DataK", QString("20240430")},
                                  {"Wp", 1.0},
                                  {"Wy", 0.0},
                                  {"Anul", QString("N")},
                                  {"Wers", 0}}),
              1);
    // 1 + 2 = 3 in the one report of the channel, so no second report was started for another
    // register.
    ASSERT_TRUE(K().PostToCashReport("V", "i", "20240415", 2));
    QList<Report> v = Reports("V");
    ASSERT_EQ(v.size(), 1);
    EXPECT_NEAR(v[0].wp, 3, 1e-9);
}

TEST_P(PaymentsTest, ChangingAnAllocationChangesItsPaymentAndReport) {
    ASSERT_EQ(InsertRow("rapkb", {{"ID", QString("R1")},
                                  {"NrR", QString("RK/1/2024")},
                                  {"KB", QString("K")},
                                  {"Wp", 100.0},
                                  {"Wy", 40.0},
                                  {"Anul", QString("N")},
                                  {"Wers", 0}}),
              1);
    // P1 is a receipt and P2 a payout, so one change must reach Wp and the other Wy of the same
    // report. A payment points to its report by the number in RapK, not by the report's ID, and an
    // allocation points to its payment by IDp.
    for (const auto& [id, ki] : {std::pair{"P1", "i"}, std::pair{"P2", "o"}}) {
        ASSERT_EQ(InsertRow("platn", {{"ID", QString(id)},
                                      {"Wart", 100.0},
                                      {"KB", QString("K")},
                                      {"Ki", QString(ki)},
                                      {"RapK", QString("RK/1/2024")},
                                      {"Anul", QString("N")},
                                      {"Wers", 0}}),
                  1);
        ASSERT_EQ(InsertRow("platny", {{"ID", "A" + QString(id)},
                                       {"IDp", QString(id)},
                                       {"Wart", 100.0},
                                       {"Anul", QString("N")},
                                       {"Wers", 0}}),
                  1);
    }
    // The difference is what travels on. 80 - 100 = -20 takes P1 to 80 and Wp from 100 to 80;
    // 110.5 - 100 = 10.5 takes P2 to 110.5 and Wy from 40 to 50.5.
    ASSERT_TRUE(K().ChangeAllocatedPayment("AP1", 100, 80)) << S(LastExecError);
    ASSERT_TRUE(K().ChangeAllocatedPayment("AP2", 100, 110.5)) << S(LastExecError);
    auto wart = [&](const QString& table, const QString& id) {
        return QueryValue("SELECT Wart FROM " + Tab(table) + " WHERE ID = ?", {id}).toDouble();
    };
    EXPECT_NEAR(wart("platny", "AP1"), 80, 1e-9);
    EXPECT_NEAR(wart("platn", "P1"), 80, 1e-9);
    EXPECT_NEAR(wart("platny", "AP2"), 110.5, 1e-9);
    EXPECT_NEAR(wart("platn", "P2"), 110.5, 1e-9);
    // No WHERE is needed while R1 is the only report in the table.
    EXPECT_NEAR(QueryValue("SELECT Wp FROM " + Tab("rapkb")).toDouble(), 80, 1e-9);
    EXPECT_NEAR(QueryValue("SELECT Wy FROM " + Tab("rapkb")).toDouble(), 50.5, 1e-9);
    EXPECT_FALSE(K().ChangeAllocatedPayment("NOPE", 1, 2));
}

TEST_P(PaymentsTest, PaymentsAndReportsFailWholeAtEveryStatement) {
    AddDocument("faktury", "F1", 100, 40);
    test::ExpectAtomicAtEveryStatement(
        [&] {
            // 40 + 60 reaches 100, so this payment writes the date as well as the amount. The call
            // answers with "OK" or another text, which is passed on as the error only when it is
            // not "OK".
            const QString r = K().AddDocumentPayment("SP", "F1", "20240310", 60);
            return test::SaveOutcome{r == "OK", r == "OK" ? QString() : r};
        },
        {"faktury"});
    EXPECT_EQ(S(Dpl("faktury", "F1")), "20240310");

    // A first report, then one stretched to the date, of the cash channel with its counter.
    for (const char* date : {"20240310", "20240301"})
        test::ExpectAtomicAtEveryStatement(
            [&] {
                const bool ok = K().PostToCashReport("K", "i", date, 10);
                return test::SaveOutcome{ok, ok ? QString() : LastExecError};
            },
            {"rapkb", "defs"});
    EXPECT_EQ(Reports("K").size(), 1);
    // 10 for each of the two dates. A failed run must not leave its amount in this global, which a
    // database rollback alone would not restore.
    EXPECT_EQ(CashOnHandCounter, 20);

    // The payment goes straight into the table, so its 100 is not part of the report's Wp, which
    // stands at 20.
    ASSERT_EQ(InsertRow("platn", {{"ID", QString("P1")},
                                  {"Wart", 100.0},
                                  {"KB", QString("K")},
                                  {"Ki", QString("i")},
                                  {"RapK", Reports("K")[0].nrR},
                                  {"Anul", QString("N")},
                                  {"Wers", 0}}),
              1);
    ASSERT_EQ(InsertRow("platny", {{"ID", QString("AP1")},
                                   {"IDp", QString("P1")},
                                   {"Wart", 100.0},
                                   {"Anul", QString("N")},
                                   {"Wers", 0}}),
              1);
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const bool ok = K().ChangeAllocatedPayment("AP1", 100, 80);
            return test::SaveOutcome{ok, ok ? QString() : LastExecError};
        },
        {"platn", "platny", "rapkb"});
    // The 20 from the two postings less the 20 by which the allocation fell.
    EXPECT_NEAR(Reports("K")[0].wp, 0, 1e-9);
}

// The separate suite name lets these tests run on the engines of TwoStationEngines, while
// PaymentsTest runs on those of AllEngines.
class PaymentStationsTest : public PaymentsTest {};

// Two workstations paying the same invoice at once: every payment stays in the paid amount.
TEST_P(PaymentStationsTest, PaymentsOfTwoWorkstationsAreNeverLost) {
    AddDocument("faktury", "F1", 1000, 0);
    OpenOtherWorkstation();
    int theirs = 0;
    // The result is the number of this station's payments that went through. theirs likewise
    // counts accepted payments only, so a refused one does not upset the sum.
    const int mine = InterleaveAtEveryStatement(
        [&] { return K().AddDocumentPayment("SP", "F1", "20240310", 10) == "OK"; },
        [&] {
            const bool ok = K().AddDocumentPayment("SP", "F1", "20240310", 1, 2) == "OK";
            theirs += ok;
            return ok;
        });
    // Without this check the test could pass with no payment made at all, as 0 equals 0.
    EXPECT_GT(mine, 0);
    EXPECT_NEAR(Paid("faktury", "F1").first, 10.0 * mine + theirs, 1e-9);
}

TEST(PaymentDays, DaysAfterDueComesFromTheDates) {
    // No database is opened, as the result rests on the two texts alone. 1 to 11 March gives "10";
    // a second date before the first gives an empty text and not a negative number, and so does a
    // date without its day.
    TFkontrol k;
    EXPECT_EQ(S(k.DaysAfterDue("20240301", "20240311")), "10");
    EXPECT_EQ(S(k.DaysAfterDue("20240311", "20240301")), "");
    EXPECT_EQ(S(k.DaysAfterDue("202403", "20240311")), "");
}

// A TEST_P suite runs only once it is instantiated, so a new fixture of this kind needs a line of
// its own here.
INSTANTIATE_TEST_SUITE_P(Engines, DraftsTest, test::AllEngines(), test::EngineNamer());
INSTANTIATE_TEST_SUITE_P(Engines, PaymentsTest, test::AllEngines(), test::EngineNamer());
INSTANTIATE_TEST_SUITE_P(Engines, PaymentStationsTest, test::TwoStationEngines(),
                         test::EngineNamer());

}  // namespace
}  // namespace trovela
