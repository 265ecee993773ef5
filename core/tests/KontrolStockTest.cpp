// Stock: posting document lines to the goods cards in every direction (with the weighted average
// purchase price and the undo of a line), reservations, and the assembly of a finished product.
#include <cmath>

#include "core/Dates.h"
#include "core/KontrolStock.h"
#include "core/StockWithin.h"
#include "core/tests/KontrolTest.h"

namespace trovela {
namespace {

using test::CardSpec;
using test::CardState;
using test::CardsOfA;
using test::KontrolDbTest;
using test::S;
using test::SetSetting;

// The result is -1 for a kind that moves no stock, 0 for one on the receiving side and 1 for one
// on the issuing side. The lowercase "pz" stands among the issues on purpose: the kind is compared
// with its case, so only "PZ" counts as the receipt.
TEST(DocKindDirection, ReceiptsIssuesAndKindsWithoutStock) {
    for (const char* k : {"", "PRO", "VZA", "VWE"}) EXPECT_EQ(DocKindDirection(k), -1) << k;
    for (const char* k : {"PZ", "KZP", "KZM", "VRR", "MMP", "PW", "ZAK", "Z", "ZW"})
        EXPECT_EQ(DocKindDirection(k), 0) << k;
    for (const char* k : {"ZLEC", "VAT", "PAR", "WZ", "RW", "MM", "BUF", "KZK", "pz"})
        EXPECT_EQ(DocKindDirection(k), 1) << k;
}

// Empty on purpose: it gives TEST_P a suite name of its own, which is then tied to a list of
// database engines at the end.
class StockTest : public KontrolDbTest {};

// One posting on a fresh card A (STAN 10, PZ 10, Cz 5.00, CzB 6.15, VAT 23 %, last issue long ago)
// unless the case gives its own card.
struct MoveCase {
    const char* name;
    CardSpec card;
    bool weightedAverage;  // CSW "T"
    // Changes handed to the posting, with their sign: opening stock, receipts, issues, the stock
    // itself, then the purchase price. The stock change is passed separately, so an ordinary issue
    // of 3 is ro = 3 with st = -3.
    double bo, pz, ro, st, price;
    const char* kind;
    // Says how the price is to be read: "N" as net, "B" as gross. The other of the two card prices
    // is then worked out with the VAT rate.
    const char* basis;
    PostingOutcome outcome;
    // The card afterwards.
    double eBo, ePz, eRo, eStan, eCz, eCzB;
    bool issueDateToday;  // OstR moved to today; otherwise it keeps the card's value
    // Last and with a default, so only the cases that look for another code than the card's have
    // to name it.
    const char* code = "A";
};

// Receipts stay at 10 whatever stock is asked for, so CardA(-5) has a stock of -5 with 10
// received. Expected receipts therefore count from 10 and expected stock from the argument.
CardSpec CardA(double stan = 10, const char* tu = "T", const char* ostR = "20000101") {
    CardSpec c;
    c.kod = "A";
    c.tu = tu;
    c.stan = stan;
    c.pz = 10;
    c.cz = 5.00;
    c.czb = 6.15;
    c.ostR = ostR;
    return c;
}

// Runs each row of the table twice, once by the goods code and once on a card read beforehand, and
// expects the same counters, prices, date and text from both ways.
TEST_P(StockTest, EveryDirectionOfAPostingOnTheGoodsCard) {
    using O = PostingOutcome;
    // The average is rounded to two places before the other price is derived from it: net 5.857
    // becomes 5.86 and 5.86·1.23 gives 7.21, while gross 7.2043 becomes 7.20 and 7.20/1.23 gives
    // 5.85. On a negative stock the two bases differ: net weighs the old price by |-5|, (25 + 80)
    // / 15 = 7.00, but gross keeps the sign, (-30.75 + 98.4) / 5 = 13.53. With -5 taken back from
    // a stock of -5 the net divisor is |-5| - 5 = 0, and the card keeps its prices.
    const MoveCase cases[] = {
        // receipts: (0, +q, 0, +q)
        {"receipt", CardA(), false, 0, 4, 0, 4, 8, "PZ", "N", O::Posted, 0, 14, 0, 14, 5, 6.15,
         false},
        {"receipt, average on net", CardA(), true, 0, 4, 0, 4, 8, "PZ", "N", O::Posted, 0, 14, 0,
         14, 5.86, 7.21, false},  // (10·5 + 4·8) / 14 = 5.857; gross 7.2078
        {"receipt, average on gross", CardA(), true, 0, 4, 0, 4, 9.84, "PZ", "B", O::Posted, 0, 14,
         0, 14, 5.85, 7.20, false},  // (10·6.15 + 4·9.84) / 14 = 7.2043; net 5.853
        {"receipt without a price keeps the price", CardA(), true, 0, 4, 0, 4, 0, "PZ", "N",
         O::Posted, 0, 14, 0, 14, 5, 6.15, false},
        {"average from a negative stock, net", CardA(-5), true, 0, 10, 0, 10, 8, "PZ", "N",
         O::Posted, 0, 20, 0, 5, 7.00, 8.61, false},  // (|-5|·5 + 80) / (5 + 10)
        {"average from a negative stock, gross", CardA(-5), true, 0, 10, 0, 10, 9.84, "PZ", "B",
         O::Posted, 0, 20, 0, 5, 11.0, 13.53, false},  // (-5·6.15 + 98.4) / 5
        {"net average without a denominator", CardA(-5), true, 0, -5, 0, -5, 8, "PZ", "N",
         O::Posted, 0, 5, 0, -10, 5, 6.15, false},
        {"receipt taken back", CardA(), false, 0, -4, 0, -4, 8, "PZ", "N", O::Posted, 0, 6, 0, 6, 5,
         6.15, false},
        // issues: (0, 0, +q, -q)
        {"issue", CardA(), true, 0, 0, 3, -3, 0, "WZ", "N", O::Posted, 0, 10, 3, 7, 5, 6.15, true},
        {"issue given back", CardA(), false, 0, 0, -3, 3, 0, "", "N", O::Posted, 0, 10, -3, 13, 5,
         6.15, true},
        {"issue with a later last issue date", CardA(10, "T", "20991231"), false, 0, 0, 3, -3, 0,
         "VAT", "N", O::Posted, 0, 10, 3, 7, 5, 6.15, false},
        {"fractional quantities to three places", CardA(), false, 0, 0, 1.2344, -1.2344, 0, "PAR",
         "N", O::Posted, 0, 10, 1.234, 8.766, 5, 6.15, true},
        {"opening stock", CardA(), false, 5, 0, 0, 5, 0, "BO", "N", O::Posted, 5, 10, 0, 15, 5,
         6.15, false},
        // VRR: the issue quantity goes to the receipts and the stock, nothing else
        {"farmer invoice", CardA(), true, 1, 4, 3, -3, 8, "VRR", "N", O::Posted, 0, 13, 0, 13, 5,
         6.15, false},
        {"farmer invoice given back", CardA(), true, 0, 0, -3, 3, 8, "VRR", "N", O::Posted, 0, 7, 0,
         7, 5, 6.15, false},
        // kinds and cards that move nothing
        {"pro-forma", CardA(), true, 0, 0, 3, -3, 0, "PRO", "N", O::Skipped, 0, 10, 0, 10, 5, 6.15,
         false},
        {"VZA", CardA(), true, 0, 4, 0, 4, 8, "VZA", "N", O::Skipped, 0, 10, 0, 10, 5, 6.15, false},
        {"VWE", CardA(), true, 0, 4, 0, 4, 8, "VWE", "N", O::Skipped, 0, 10, 0, 10, 5, 6.15, false},
        {"a service", CardA(10, "U"), true, 0, 0, 3, -3, 0, "VAT", "N", O::Skipped, 0, 10, 0, 10, 5,
         6.15, false},
        {"consigned goods move", CardA(10, "M"), false, 0, 0, 3, -3, 0, "VAT", "N", O::Posted, 0,
         10, 3, 7, 5, 6.15, true},
        {"an empty code", CardA(), false, 0, 0, 3, -3, 0, "VAT", "N", O::Skipped, 0, 10, 0, 10, 5,
         6.15, false, ""},
        {"an unknown code", CardA(), false, 0, 0, 3, -3, 0, "VAT", "N", O::NotFound, 0, 10, 0, 10,
         5, 6.15, false, "B"},
    };
    const QString today = TodayText();
    // Each case by the code, and on the card its caller read (found by the code when none) with
    // the caller's own change of the card, written with the posting or alone.
    for (const bool givenCard : {false, true})
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (givenCard ? ", the card given" : ""));
        // Each case starts from its own card as the only one in the table, so nothing posted by
        // the case before can reach the expected values.
        ExecSql("DELETE FROM " + Tab("towary"));
        AddCard(c.card);
        // CSW is written out as "N" too, so a case without averaging does not depend on what the
        // setting is when absent.
        Settings().Clear();
        SetSetting("CSW", c.weightedAverage ? "T" : "N");
        // Stays empty when the case goes by the code, and also when the query below finds no card.
        // An empty id is what the last check of the loop uses to know that no change by the caller
        // was due.
        TPostingCard read;
        if (givenCard) {
            TDataSet ds;
            // Reads the three fields handed over with the card: its id, its type, which decides
            // whether the goods move at all, and the last issue date, which an issue may only move
            // forward.
            ASSERT_TRUE(OpenQuery(ds, "SELECT ID, TU, OstR FROM " + Tab("towary") + " WHERE Kod = ?",
                                  {QString(c.code)}));
            // The last member carries the caller's own change of the card, here Pkw, to be stored
            // together with the posting.
            if (!ds.Eof())
                read = {ds.Str("ID"), ds.Str("TU"), ds.Str("OstR"), {{"Pkw", QString("10.11.12")}}};
        }
        // The warehouse is left empty in both calls and counts as "1", as the text for the missing
        // code B shows.
        const StockPosting p =
            givenCard ? PostStockMovementToCard(read, "", c.code, c.bo, c.pz, c.ro, c.st, c.price,
                                                c.kind, c.basis)
                      : K().PostStockMovement("", c.code, c.bo, c.pz, c.ro, c.st, c.price, c.kind,
                                              c.basis);
        EXPECT_EQ(int(p.outcome), int(c.outcome)) << S(p.Text);
        // A skipped posting also answers "OK": having nothing to move is no error, and only the
        // missing card has a message.
        if (c.outcome == O::NotFound)
            EXPECT_EQ(S(p.Text), "Nie znaleziono w Kartotece pozycji o kodzie B w magazynie 1");
        else
            EXPECT_EQ(S(p.Text), "OK");
        const CardState a = Card("A");
        // The tolerance is far below the rounding steps, so these checks also prove the rounding:
        // 1.2344 has to arrive as 1.234, and an average left at 5.857 would not pass for 5.86.
        EXPECT_NEAR(a.bo, c.eBo, 1e-9);
        EXPECT_NEAR(a.pz, c.ePz, 1e-9);
        EXPECT_NEAR(a.ro, c.eRo, 1e-9);
        EXPECT_NEAR(a.stan, c.eStan, 1e-9);
        EXPECT_NEAR(a.cz, c.eCz, 1e-9);
        EXPECT_NEAR(a.czb, c.eCzB, 1e-9);
        // The date moves only with issues. It stays for receipts, for VRR although that carries an
        // issue quantity, and for a card whose date, such as 20991231, is already later than
        // today.
        EXPECT_EQ(S(a.ostR), S(c.issueDateToday ? today : c.card.ostR));
        // The fresh card has "N", so "T" shows that the posting marked the card as changed, and
        // skipped cases must leave the mark alone.
        EXPECT_EQ(S(a.akt), c.outcome == O::Posted ? "T" : "N");
        // The caller's change is expected even where the posting is skipped: for a pro-forma on a
        // given card the counters stay, yet Pkw is written. For the unknown code B no card was
        // read, so nothing is.
        EXPECT_EQ(S(QueryValue("SELECT Pkw FROM " + Tab("towary") + " WHERE Kod = 'A'").toString()),
                  read.id.isEmpty() ? "" : "10.11.12");
    }
}

// An undo is the same call with the quantities negated and the same kind, price and basis. The
// counters return exactly, but the price is averaged back from a rounded value and returns only to
// the nearest cent.
TEST_P(StockTest, AnUndoWithNegatedQuantitiesRestoresTheCard) {
    AddCard(CardA());
    SetSetting("CSW", "T");
    // A receipt at a higher price and its undo: counters back exactly, the price back to 5.00.
    ASSERT_TRUE(K().PostStockMovement("1", "A", 0, 4, 0, 4, 8, "PZ", "N"));
    EXPECT_NEAR(Card("A").cz, 5.86, 1e-9);
    ASSERT_TRUE(K().PostStockMovement("1", "A", 0, -4, 0, -4, 8, "PZ", "N"));
    CardState a = Card("A");
    EXPECT_NEAR(a.pz, 10, 1e-9);
    EXPECT_NEAR(a.stan, 10, 1e-9);
    EXPECT_NEAR(a.cz, 5.00, 1e-9);  // (14·5.86 − 4·8) / 10 = 5.004
    // A sale and its undo.
    ASSERT_TRUE(K().PostStockMovement("1", "A", 0, 0, 2.5, -2.5, 0, "VAT", "N"));
    // The last issue date is not compared, since giving goods back does not restore it: the table
    // above expects today's date after a returned issue as well.
    ASSERT_TRUE(K().PostStockMovement("1", "A", 0, 0, -2.5, 2.5, 0, "VAT", "N"));
    a = Card("A");
    EXPECT_NEAR(a.ro, 0, 1e-9);
    EXPECT_NEAR(a.stan, 10, 1e-9);
}

// Goes from one warehouse, where the number on the line does not have to match a card, to several,
// where the card must belong to that warehouse.
TEST_P(StockTest, SeveralWarehousesPostToTheCardOfTheWarehouse) {
    CardSpec one = CardA();
    CardSpec two = CardA();
    two.mag = "2";
    AddCard(one);
    AddCard(two);
    // One warehouse: the code alone finds the card.
    MultiWarehouse = "N";
    // No card lies in warehouse 7, yet with a single warehouse the posting goes through.
    StockPosting p = K().PostStockMovement("7", "A", 0, 0, 1, -1, 0, "VAT");
    EXPECT_TRUE(p.Posted());
    // Only the sum is checked, 10 + 10 - 1 = 19: one card moved once, without saying which of the
    // two.
    EXPECT_NEAR(Card("A", "1").stan + Card("A", "2").stan, 19, 1e-9);

    // Both cards are laid again at 10, because the posting above may have moved either of them.
    ExecSql("DELETE FROM " + Tab("towary"));
    AddCard(one);
    AddCard(two);
    MultiWarehouse = "T";
    // The quantities differ, 1 for warehouse 2 and 2 for warehouse 1, so the stocks of 9 and 8
    // below show that neither posting went to the other's card.
    EXPECT_TRUE(K().PostStockMovement("2", "A", 0, 0, 1, -1, 0, "VAT").Posted());
    EXPECT_TRUE(K().PostStockMovement("", "A", 0, 0, 2, -2, 0, "VAT").Posted());  // "" is "1"
    EXPECT_NEAR(Card("A", "2").stan, 9, 1e-9);
    EXPECT_NEAR(Card("A", "1").stan, 8, 1e-9);
    p = K().PostStockMovement("3", "A", 0, 0, 1, -1, 0, "VAT");
    EXPECT_EQ(int(p.outcome), int(PostingOutcome::NotFound));
    // Unlike a skipped posting, a missing card does not count as Ok, so a caller can show the text
    // to the user.
    EXPECT_FALSE(p.Ok());
    EXPECT_EQ(S(p.Text), "Nie znaleziono w Kartotece pozycji o kodzie A w magazynie 3");

    // A cancelled card is not found.
    ExecSql("DELETE FROM " + Tab("towary"));
    CardSpec gone = CardA();
    // The row is still in the table with a matching code and warehouse; the mark alone keeps it
    // from being found, and its stock must stay at 10.
    gone.anul = "T";
    AddCard(gone);
    EXPECT_EQ(int(K().PostStockMovement("1", "A", 0, 0, 1, -1, 0, "VAT").outcome),
              int(PostingOutcome::NotFound));
    EXPECT_NEAR(Card("A").stan, 10, 1e-9);
}

TEST_P(StockTest, ReservationsWhileCustomerOrdersReserveStock) {
    AddCard(CardA());
    // Type "U" is a service, which holds no stock and so can have nothing reserved.
    CardSpec service = CardA(0, "U");
    service.kod = "U1";
    AddCard(service);
    // Off until both REZ and MAG are "T".
    EXPECT_EQ(int(K().PostReservation("", "A", 5).outcome), int(PostingOutcome::Skipped));
    // Now only the warehouse switch holds the reservation back, after the first call was held back
    // with REZ not set.
    SetSetting("REZ", "T");
    WarehouseEnabled = "N";
    EXPECT_EQ(int(K().PostReservation("", "A", 5).outcome), int(PostingOutcome::Skipped));
    EXPECT_NEAR(Card("A").rez, 0, 1e-9);
    WarehouseEnabled = "T";

    // A reservation adds to what the card already holds and a negative amount releases: 5 - 1.5
    // leaves 3.5.
    EXPECT_TRUE(K().PostReservation("", "A", 5).Posted());
    EXPECT_TRUE(K().PostReservation("1", "A", -1.5).Posted());  // released
    CardState a = Card("A");
    EXPECT_NEAR(a.rez, 3.5, 1e-9);
    EXPECT_EQ(S(a.akt), "T");
    EXPECT_NEAR(a.stan, 10, 1e-9);  // the stock itself does not move

    EXPECT_EQ(int(K().PostReservation("", "U1", 5).outcome), int(PostingOutcome::Skipped));
    EXPECT_NEAR(Card("U1").rez, 0, 1e-9);
    // An amount of zero is skipped before anything is written, though the card exists and
    // reservations are on.
    EXPECT_EQ(int(K().PostReservation("", "A", 0).outcome), int(PostingOutcome::Skipped));
    // The wording differs a little from that of a stock posting, "magazyn 1" and not "w magazynie
    // 1", so the two texts cannot be checked with one string.
    const StockPosting p = K().PostReservation("", "NOPE", 1);
    EXPECT_EQ(int(p.outcome), int(PostingOutcome::NotFound));
    EXPECT_EQ(S(p.Text), "Nie znaleziono w Kartotece pozycji o kodzie NOPE magazyn 1");
}

// Averaging is switched on so that the receipt has to change counters and prices together; a
// failure must not leave one without the other.
TEST_P(StockTest, AveragePricePostingAndReservationFailWholeAtEveryStatement) {
    AddCard(CardA());
    SetSetting("CSW", "T");
    SetSetting("REZ", "T");
    // Passes the text on only for a real failure, so the message of a missing card is not taken
    // for a database error.
    auto outcome = [](const StockPosting& p) {
        return test::SaveOutcome{p.Posted(),
                                 p.outcome == PostingOutcome::Failed ? p.Text : QString()};
    };
    test::ExpectAtomicAtEveryStatement(
        [&] { return outcome(K().PostStockMovement("", "A", 0, 4, 0, 4, 8, "PZ", "N")); },
        {"towary"});
    test::ExpectAtomicAtEveryStatement([&] { return outcome(K().PostReservation("", "A", 2)); },
                                       {"towary"});
    // 10 + 4 = 14 and 0 + 2 = 2: each posting took effect exactly once, and no failed attempt left
    // a part of itself behind.
    const CardState a = Card("A");
    EXPECT_NEAR(a.stan, 14, 1e-9);
    EXPECT_NEAR(a.rez, 2, 1e-9);
}

// Each posting of a line of warehouse 1 moves the card of warehouse 1; with one warehouse, where
// warehouse 1 holds no card of the code, the card of the code found instead (as lines made then
// moved it); with several warehouses nothing there.
TEST_P(StockTest, ALineOfWarehouse1MovesWarehouse1sCardWithOneWarehouseToo) {
    struct Posting {
        const char* name;
        // A missing card still counts as true, because several layouts below have no card to move
        // and the posting must end there without an error.
        std::function<bool()> post;  // false: failed
        bool reservation;            // it moves Rez, not STAN
        // Signed change of the stock or of the reserved amount, counted from 10 or from 0.
        double change;
    };
    const auto done = [](const StockPosting& p) { return p.outcome != PostingOutcome::Failed; };
    const Posting postings[] = {
        {"issue", [&] { return done(K().PostStockMovement("1", "A", 0, 0, 1, -1, 0, "VAT")); },
         false, -1},
        {"receipt at a price, weighted average",
         [&] {
             // Set inside the posting because the loop clears the settings before each run; set
             // outside, it would be gone by the time it is needed.
             SetSetting("CSW", "T");
             return done(K().PostStockMovement("1", "A", 0, 2, 0, 2, 8, "PZ", "N"));
         },
         false, 2},
        {"issue within the stock",
         [&] { return done(PostStockMovementWithinStock("1", "A", 1, -1, "VAT")); }, false, -1},
        {"issue to a card not read",
         [&] { return done(PostStockMovementToCard({}, "1", "A", 0, 0, 3, -3, 0, "WZ")); }, false,
         -3},
        {"reservation",
         [&] {
             SetSetting("REZ", "T");
             return done(K().PostReservation("1", "A", 4));
         },
         true, 4},
        {"discard of an unsaved line",
         [&] {
             // Written straight into the table as an unsaved issue of 2 by the current user. PR
             // "R" marks the issuing side, so discarding the line gives the 2 back and the
             // expected change is +2.
             EXPECT_EQ(InsertRow("spec", {{"ID", QString("L1")}, {"IDf", QString("$D1")},
                                          {"Typ", QString("VAT")}, {"PR", QString("R")},
                                          {"Kod", QString("A")}, {"Mag", QString("1")},
                                          {"il", 2.0}, {"KA", QString("3")},
                                          {"Akt", QString("$")}, {"UZ", CurrentUserAlias},
                                          {"Anul", QString("N")}, {"Wers", 0}}),
                       1)
                 << S(LastExecError);
             return K().DiscardUnsavedDocuments(false, "faktury").ok;
         },
         false, 2},
        {"component of an assembly",
         [&] {
             // The product needs a card and a recipe row of its own: 1.5 of A for each piece, so
             // building 2 pieces takes 3 from A.
             CardSpec product;
             product.kod = "WG1";
             const QString id = AddCard(product);
             EXPECT_EQ(InsertRow("ewid", {{"IDe", QString("R1")}, {"Ro", QString("sklad")},
                                          {"IDzzs", id}, {"IDp", QString("A")}, {"Ce", 1.5},
                                          {"Akt", QString("T")}, {"Anul", QString("N")},
                                          {"Wers", 0}}),
                       1)
                 << S(LastExecError);
             return bool(K().BuildAssemblyRW(id, "1", 2, "WG1", "20240315"));
         },
         false, -3},
    };
    struct Layout {
        bool several;
        CardsOfA cards;
        const char* moved;  // the warehouse whose card moves; "": none
    };
    // The layouts differ from each other where A lies only in warehouse 2: with one warehouse that
    // card moves in place of the missing one, with several it must stay untouched.
    const Layout layouts[] = {
        {false, CardsOfA::InOneAndTwo, "1"}, {false, CardsOfA::OnlyInTwo, "2"},
        {false, CardsOfA::None, ""},         {true, CardsOfA::InOneAndTwo, "1"},
        {true, CardsOfA::OnlyInTwo, ""},     {true, CardsOfA::None, ""},
    };
    // Seven ways of posting against six layouts, 42 runs, so that each way follows the same rule
    // for choosing the card.
    for (const Posting& p : postings)
    for (const Layout& l : layouts) {
        SCOPED_TRACE(testing::Message() << p.name << ", " << (l.several ? "several" : "one")
                                        << " warehouse(s), cards " << int(l.cards));
        // The lines, documents and recipe rows go too, since the postings insert L1 and R1 anew in
        // each layout and the assembly leaves its documents behind.
        for (const char* table : {"towary", "spec", "dok", "ewid"}) ExecSql("DELETE FROM " + Tab(table));
        Settings().Clear();
        MultiWarehouse = l.several ? "T" : "N";
        LayCardsOfA(l.cards, CardA());
        ASSERT_TRUE(p.post()) << S(LastExecError);
        for (const char* mag : {"1", "2"}) {
            const CardState c = Card("A", mag);
            // Cards the layout did not lay are passed over; what remains is checked even when it
            // should not have moved.
            if (!c.found) continue;
            // An empty warehouse in the layout equals neither "1" nor "2", so the expected change
            // is then zero for each card.
            const double moved = QString(mag) == l.moved ? p.change : 0;
            EXPECT_NEAR(p.reservation ? c.rez : c.stan, p.reservation ? moved : 10 + moved, 1e-9)
                << "card of warehouse " << mag;
        }
    }
}

// Kept apart from StockTest so that it can be run on a list of engines of its own, those able to
// serve two workstations.
class StockStationsTest : public KontrolDbTest {};

// Two workstations posting to one goods card at once: no quantity, reserved amount or average
// price input of either is lost, whichever statement of one the other comes between.
TEST_P(StockStationsTest, CountersAndReservationsOfTwoWorkstationsAreNeverLost) {
    AddCard(CardA());  // 10 on stock, 10 received
    SetSetting("CSW", "T");
    SetSetting("REZ", "T");
    OpenOtherWorkstation();
    // The issues run on the card the receipts have left behind, which is why the starting state is
    // read again in each round.
    for (const char* kind : {"PZ", "WZ"}) {
        SCOPED_TRACE(kind);
        const bool receipt = QString(kind) == "PZ";
        const CardState before = Card("A");
        // Counts only the postings of the other station that went through; one that was turned
        // away must not be in the expected sum.
        int theirs = 0;
        const int mine = InterleaveAtEveryStatement(
            [&] {
                return receipt ? K().PostStockMovement("", "A", 0, 4, 0, 4, 8, kind, "N").Posted()
                               : K().PostStockMovement("", "A", 0, 0, 4, -4, 0, kind, "N").Posted();
            },
            [&] {
                // Posts 1 where the first station posts 4; the trailing 2 sets this call apart as
                // the other workstation's.
                const StockPosting p =
                    receipt ? K().PostStockMovement("", "A", 0, 1, 0, 1, 8, kind, "N", 2)
                            : K().PostStockMovement("", "A", 0, 0, 1, -1, 0, kind, "N", 2);
                theirs += p.Posted();
                return p.Posted();
            });
        // Without this the sums below would also hold if the first station had posted nothing at
        // all.
        EXPECT_GT(mine, 0);
        const CardState after = Card("A");
        // With 3 postings here and 2 there, 4·3 + 2 = 14 must have moved; a counter overwritten
        // from an old reading would fall short of that.
        const double moved = 4.0 * mine + theirs;
        EXPECT_NEAR(after.stan, before.stan + (receipt ? moved : -moved), 1e-9);
        EXPECT_NEAR(after.pz, before.pz + (receipt ? moved : 0), 1e-9);
        EXPECT_NEAR(after.ro, before.ro + (receipt ? 0 : moved), 1e-9);
    }
    int theirs = 0;
    const int mine = InterleaveAtEveryStatement(
        [&] { return K().PostReservation("", "A", 2).Posted(); },
        [&] {
            const bool ok = K().PostReservation("", "A", 1, 2).Posted();
            theirs += ok;
            return ok;
        });
    EXPECT_GT(mine, 0);
    // Nothing was reserved on this card before, so the amount is the plain sum of both stations.
    EXPECT_NEAR(Card("A").rez, 2.0 * mine + theirs, 1e-9);
}

// ---- assembly ----------------------------------------------------------------------------------

class AssemblyTest : public KontrolDbTest {
  protected:
    // The cards cover the edge cases for 3 pieces: C1 has enough stock and an old issue date, C2
    // has 1 where 1.5 is needed and a date far ahead, and NOCARD has no card.
    void SetUpRecipe() {
        CardSpec p;
        p.kod = "WG1";
        p.cz = 12;
        // Has to come before the recipe rows, which store this id as the product they belong to.
        productId_ = AddCard(p);
        CardSpec c1;
        c1.kod = "C1";
        c1.stan = 10;
        c1.cz = 2;
        c1.ostR = "20240101";
        AddCard(c1);
        CardSpec c2;
        c2.kod = "C2";
        c2.stan = 1;
        c2.cz = 3;
        c2.ostR = "20991231";
        AddCard(c2);
        AddRecipe("R1", "C1", 2);
        AddRecipe("R2", "C2", 0.5);
        AddRecipe("R3", "NOCARD", 1);
        // If the row were not left out, C1 would lose a further 9·3 = 27.
        AddRecipe("R4", "C1", 9, "T");  // a removed recipe row
    }
    // Returns void because ASSERT_EQ can only leave a function without a result.
    void AddRecipe(const QString& id, const QString& component, double ce,
                   const QString& anul = "N") {
        ASSERT_EQ(InsertRow("ewid", {{"IDe", id},
                                     {"Ro", QString("sklad")},
                                     {"IDzzs", productId_},
                                     {"IDp", component},
                                     {"Ce", ce},
                                     {"Akt", QString("T")},
                                     {"Anul", anul},
                                     {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    QString productId_;
};

TEST_P(AssemblyTest, ProductOnStockComponentsOffStockThroughRwPwAndKpl) {
    SetUpRecipe();
    // Builds 3 pieces, so the components go down by 2·3 = 6 of C1 and 0.5·3 = 1.5 of C2. The empty
    // warehouse is stored as "1" in the linking document.
    const AssemblyResult r = K().BuildAssemblyRW(productId_, "", 3, "WG1", "20240315");
    ASSERT_TRUE(r) << S(r.error);

    CardState c1 = Card("C1"), c2 = Card("C2"), p = Card("WG1");
    EXPECT_NEAR(c1.stan, 4, 1e-9);
    EXPECT_NEAR(c1.ro, 6, 1e-9);
    EXPECT_EQ(S(c1.ostR), "20240315");  // moved forward to the date
    EXPECT_NEAR(c2.stan, -0.5, 1e-9);   // stock is not checked
    EXPECT_EQ(S(c2.ostR), "20991231");  // a later date stays
    EXPECT_EQ(S(c2.akt), "T");
    EXPECT_NEAR(p.stan, 3, 1e-9);
    EXPECT_NEAR(p.pz, 3, 1e-9);

    // The number is made of the register, the next number in it, and the year and month of the
    // given date, not of today.
    EXPECT_EQ(S(r.rw.NrR), "RW/1/2024/03");
    EXPECT_EQ(S(r.pw.NrR), "PW/1/2024/03");
    EXPECT_EQ(S(r.kpl.NrR), "KPLS/1/2024/03");
    TDataSet ds;
    ASSERT_TRUE(OpenQuery(ds,
                          "SELECT Typ, Rej, Nr, NrR, Dwy, Alias, RejPAR, RejPRO, Bank, BankN, "
                          "AlOdb, Zap FROM " +
                              Tab("dok") + " WHERE ID = ?",
                          {r.kplId}));
    ASSERT_FALSE(ds.Eof());
    EXPECT_EQ(S(ds.Str("Typ")), "KPL");
    EXPECT_EQ(S(ds.Str("Rej")), "KPLS");
    EXPECT_EQ(S(ds.Str("Dwy")), "20240315");
    EXPECT_EQ(S(ds.Str("Alias")), "1");
    // The linking document holds both partners twice: their numbers in RejPAR and RejPRO, their
    // ids in Bank and BankN.
    EXPECT_EQ(S(ds.Str("RejPAR")), "PW/1/2024/03");
    EXPECT_EQ(S(ds.Str("RejPRO")), "RW/1/2024/03");
    EXPECT_EQ(S(ds.Str("Bank")), S(r.pwId));
    EXPECT_EQ(S(ds.Str("BankN")), S(r.rwId));
    EXPECT_EQ(S(ds.Str("AlOdb")), "WG1");
    EXPECT_NEAR(ds.Float("Zap"), 3, 1e-9);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + Tab("dok") + " WHERE ID = ? AND Typ = ? AND Nr = ?",
                    {r.rwId, QString("RW"), 1}),
              1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + Tab("dok") + " WHERE ID = ? AND Typ = ?",
                    {r.pwId, QString("PW")}),
              1);

    // The RW lines: one per live recipe row; the one without a card is empty.
    ASSERT_TRUE(OpenQuery(ds,
                          "SELECT Kod, Nazw, il, JM, NVat, Cz, PR, Typ FROM " + Tab("spec") +
                              " WHERE IDf = ? ORDER BY Kod",
                          {r.rwId}));
    // Each line is joined into one string, so that a single comparison covers the fields, the
    // order and the number of lines.
    QStringList lines;
    for (; !ds.Eof(); ds.Next())
        lines << QString("%1|%2|%3|%4|%5|%6|%7|%8")
                     .arg(ds.Str("Kod"), ds.Str("Nazw"))
                     .arg(ds.Float("il"))
                     .arg(ds.Str("JM"), ds.Str("NVat"))
                     .arg(ds.Float("Cz"))
                     .arg(ds.Str("PR"), ds.Str("Typ"));
    // The empty code sorts first. The row of NOCARD stays as a line with zero quantity and price,
    // while the removed R4 gives no line.
    EXPECT_EQ(S(lines.join("\n")),
              "||0|szt|23%|0|R|RW\n"
              "C1|Towar C1|6|kg|23%|2|R|RW\n"
              "C2|Towar C2|1.5|kg|23%|3|R|RW");
    ASSERT_TRUE(OpenQuery(ds, "SELECT Kod, il, Cz, PR, Typ FROM " + Tab("spec") + " WHERE IDf = ?",
                          {r.pwId}));
    ASSERT_FALSE(ds.Eof());
    EXPECT_EQ(S(ds.Str("Kod")), "WG1");
    EXPECT_NEAR(ds.Float("il"), 3, 1e-9);
    // The product comes in at the price of its own card, 12, not at the 2·2 + 0.5·3 = 5.5 its
    // components cost.
    EXPECT_NEAR(ds.Float("Cz"), 12, 1e-9);
    EXPECT_EQ(S(ds.Str("PR")), "P");
    ds.Close();

    // The next assembly of the month takes the next numbers.
    const AssemblyResult again = K().BuildAssemblyRW(productId_, "1", 1, "WG1", "20240320");
    ASSERT_TRUE(again) << S(again.error);
    EXPECT_EQ(again.rw.Nr, 2);
    EXPECT_EQ(again.pw.Nr, 2);
    EXPECT_EQ(again.kpl.Nr, 2);
}

TEST_P(AssemblyTest, AssemblyFailsWholeAtEveryStatement) {
    SetUpRecipe();
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const AssemblyResult r = K().BuildAssemblyRW(productId_, "", 1, "WG1", "20240315");
            return test::SaveOutcome{bool(r), r.error};
        },
        {"towary", "dok", "spec"});
    // One RW, one PW and one KPL: only the attempt that succeeded left documents.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + Tab("dok")), 3);
}

TEST_P(AssemblyTest, AFailingStatementLeavesStockAndDocumentsAsTheyWere) {
    SetUpRecipe();
    // The linking header, the last row written, can no longer be stored.
    const QString drop = DM1->Dialect() == SqlDialect::Firebird
                             ? "ALTER TABLE %1 DROP AlOdb"
                             : "ALTER TABLE %1 DROP COLUMN AlOdb";
    // Firebird drops a column without the word COLUMN, hence the two forms. The RW and PW steps
    // come before this header, so there is real work to take back when it fails.
    ASSERT_EQ(ExecSql(drop.arg(Tab("dok"))), 1) << S(LastExecError);
    const CardState c1 = Card("C1"), c2 = Card("C2"), p = Card("WG1");

    const AssemblyResult r = K().BuildAssemblyRW(productId_, "", 3, "WG1", "20240315");
    EXPECT_FALSE(r);
    EXPECT_FALSE(r.error.isEmpty());

    for (const auto& [kod, before] :
         {std::pair{"C1", c1}, std::pair{"C2", c2}, std::pair{"WG1", p}}) {
        const CardState after = Card(kod);
        // Compared exactly, without a tolerance: after the rollback these must be the stored
        // values themselves, not values posted and then posted back.
        EXPECT_EQ(after.stan, before.stan) << kod;
        EXPECT_EQ(after.ro, before.ro) << kod;
        EXPECT_EQ(after.pz, before.pz) << kod;
        EXPECT_EQ(S(after.ostR), S(before.ostR)) << kod;
        EXPECT_EQ(S(after.akt), S(before.akt)) << kod;
    }
    // The RW and PW headers and their lines must be gone as well, not only the changes to the
    // cards.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + Tab("dok")), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM " + Tab("spec")), 0);
}

// TEST_P bodies run only once their suite is instantiated; each test is repeated for every engine
// in the list and named after it.
INSTANTIATE_TEST_SUITE_P(Engines, StockTest, test::AllEngines(), test::EngineNamer());
INSTANTIATE_TEST_SUITE_P(Engines, StockStationsTest, test::TwoStationEngines(),
                         test::EngineNamer());
INSTANTIATE_TEST_SUITE_P(Engines, AssemblyTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
