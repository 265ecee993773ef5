// Offers and customer orders on every engine: numbering per register and kind, the duplicate
// check, the save as one transaction, the reservations their lines hold, the paid amount, the
// state of an edited offer, an order made from an offer, leftover drafts, and the next free code.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "core/Dates.h"
#include "core/tests/SaveFaults.h"
#include "orders/OrderListOps.h"
#include "orders/OrderRules.h"
#include "orders/tests/OrdersFixture.h"
#include "sales/recurring/tests/ReadInterruption.h"

namespace trovela::test {
namespace {

// Runs the order routines on the engines of the parameter list and reads the outcome back, partly
// through the module's loaders and partly through raw queries on zams, zamsy and towary. The usual
// path is a draft header stored with Akt '$', lines written to it one by one, then a save that
// sets Akt to 'T' and puts the number on the lines. Order lines take their reservations when they
// are written, so the amounts on the cards can be checked before or without that save. Failure
// tests repeat one routine with a fault at successive points and accept two outcomes: stored rows
// unchanged, or the work complete.
class OrderRecord : public OrdersTest {};

// Document numbers end in the current year, so the expected texts are built at run time; a run in
// 2026 expects OF/1/2026.
QString Year() { return QDate::currentDate().toString("yyyy"); }

// Offers in OF take 1 and 2, the register OF2 starts again at 1, and the first order takes ZAS/1
// although three offers are already stored in the same table.
TEST_P(OrderRecord, NumbersFollowEachRegisterAndKindAndDraftsTakeNone) {
    const TOrderHeader a = Draft(OrderKind::Offer, "O.1");
    EXPECT_EQ(a.Nr, 1);
    // A draft occupies no number: the next proposal is still 1.
    EXPECT_EQ(ProposeOrderNumber(OrderKind::Offer, "OF", QDate::currentDate()).Nr, 1);
    // This save makes number 1 taken, which is why the draft of O.2 below ends up with 2.
    TOrderSaveResult s = Save(OrderKind::Offer, a);
    ASSERT_TRUE(s) << S(s.message);
    EXPECT_EQ(s.header.NrR, "OF/1/" + Year());
    s = Save(OrderKind::Offer, Draft(OrderKind::Offer, "O.2"));
    ASSERT_TRUE(s) << S(s.message);
    EXPECT_EQ(s.header.Nr, 2);
    // The third argument names another register; the two numbers used in OF do not count there.
    s = Save(OrderKind::Offer, Draft(OrderKind::Offer, "O.3", "OF2"));
    ASSERT_TRUE(s) << S(s.message);
    EXPECT_EQ(s.header.NrR, "OF2/1/" + Year());
    s = Save(OrderKind::Order, Draft(OrderKind::Order, "Z.1"));
    ASSERT_TRUE(s) << S(s.message);
    EXPECT_EQ(s.header.NrR, "ZAS/1/" + Year());
    // The four are O.1, O.2, O.3 and Z.1: both kinds share zams, start in state 1 and lose the
    // draft mark '$' on saving.
    EXPECT_EQ(Count("zams", "Akt = ? AND Stan = 1", {"T"}), 4);
    // A second save of a saved document keeps its number.
    TOrderHeader again = s.header;
    // False says the document is not new. The check below reads the stored row rather than the
    // returned header, so a renumbering in the table would show.
    s = Save(OrderKind::Order, again, false);
    ASSERT_TRUE(s) << S(s.message);
    EXPECT_EQ(QueryValue("SELECT NrR FROM " + Tab("zams") + " WHERE ID = ?", {"Z.1"}).toString(),
              "ZAS/1/" + Year());
}

// A number counts as taken when a document of the same kind has the same register and number, or
// the same full text. The two conditions are tried apart at the end, with an offer that meets one
// of them at a time.
TEST_P(OrderRecord, DuplicateNumbersAreRefusedWithinTheKindOnly) {
    ASSERT_TRUE(Save(OrderKind::Order, Draft(OrderKind::Order, "Z.1")));
    // An order numbered by hand like the saved one.
    TOrderHeader h = Draft(OrderKind::Order, "Z.2");
    // Nr and NrR are both set by hand, since either of them can collide without the other.
    h.Nr = 1;
    h.NrR = "ZAS/1/" + Year();
    // The last argument marks the number as typed by the user. Such a number is refused when
    // taken, not replaced by the next free one.
    TOrderSaveResult s = Save(OrderKind::Order, h, true, true);
    EXPECT_FALSE(s);
    EXPECT_EQ(s.message, "Jest już zamówienie z numerem ZAS/1/" + Year());
    EXPECT_EQ(Count("zams", "ID = ? AND Akt = ?", {"Z.2", "$"}), 1);  // still the draft
    // A cancelled order keeps its number.
    ASSERT_EQ(UpdateRowById("zams", {{"Anul", QString("T")}}, "Z.1"), 1);
    // The refusal left Z.2 a draft, so the same header can be sent again unchanged.
    s = Save(OrderKind::Order, h, true, true);
    EXPECT_EQ(s.message, "Jest już zamówienie z numerem ZAS/1/" + Year());
    // The order is made valid again so that the offer below meets a live order with its number,
    // not a cancelled one.
    ASSERT_EQ(UpdateRowById("zams", {{"Anul", QString("N")}}, "Z.1"), 1);
    // An offer may carry the number of an order.
    TOrderHeader o = Draft(OrderKind::Offer, "O.1", "ZAS");
    o.Nr = 1;
    o.NrR = "ZAS/1/" + Year();
    EXPECT_TRUE(Save(OrderKind::Offer, o, true, true));
    // The same offer number again, in the same register or by the full number.
    TOrderHeader o2 = Draft(OrderKind::Offer, "O.2", "ZAS");
    o2.Nr = 1;
    // The full text differs, so register ZAS with number 1 alone gives the collision. The message
    // names the number of the stored offer, not the typed "inny".
    o2.NrR = "inny";
    s = Save(OrderKind::Offer, o2, true, true);
    EXPECT_EQ(s.message, "Jest już oferta z numerem ZAS/1/" + Year());
    // Now the register differs and the full text is equal, so the second condition has to catch
    // it.
    o2.Rej = "XX";
    o2.NrR = "ZAS/1/" + Year();
    s = Save(OrderKind::Offer, o2, true, true);
    EXPECT_EQ(s.message, "Jest już oferta z numerem ZAS/1/" + Year());
}

// Fifty varied lines give the save plenty to leave half done. Offer and order each expect number
// 1, because the kinds are counted apart and the first pass takes nothing from the second.
TEST_P(OrderRecord, FiftyLineOfferAndOrderSaveWholeOrNotAtAll) {
    AddCard("A");
    const char* rates[] = {"23%", "8%", "5%", "0%", "ZW"};
    for (const OrderKind kind : {OrderKind::Offer, OrderKind::Order}) {
        const QString id = kind == OrderKind::Offer ? "O.1" : "Z.1";
        SCOPED_TRACE(S(id));
        TOrderHeader h = Draft(kind, id);
        for (int i = 0; i < 50; ++i) {
            TOrderLine l = Line(id, i % 7 == 0 ? "A" : "", 1 + i % 3, 10 + i, rates[i % 5]);
            l.PrRab = i % 4 == 0 ? 12.5 : 0;
            l.Rodz = i % 10 == 9 ? "C" : "A";
            l.Wal = "EUR";
            l.Kurs = 4.3;
            ASSERT_TRUE(WriteOrderLine(kind, l)) << S(LastExecError);
        }
        h.Wal = "EUR";
        h.Kurs = 4.3;
        ExpectAtomicAtEveryStatement(
            [&] {
                // The returned header is not copied back into h, so each attempt starts from the
                // same unsaved header.
                const TOrderSaveResult r = Save(kind, h);
                return SaveOutcome{r.ok, r.message};
            },
            {"zams", "zamsy", "towary"});
        EXPECT_EQ(Count("zams", "ID = ? AND Akt = ? AND Stan = 1", {id, "T"}), 1);
        // Counting by IDf and NrR together shows that the number reached all fifty lines, not just
        // the header.
        EXPECT_EQ(Count("zamsy", "IDf = ? AND NrR = ?",
                        {id, OrderRegisterKind(kind) + "/1/" + Year()}),
                  50);
    }
}

// The rate is quoted for przel units: 5000 HUF at 1.0366 for 100 is 51.83 in domestic money, while
// losing the 100 would make it 5183.
TEST_P(OrderRecord, ACurrencyOrderKeepsTheUnitsOfItsRate) {
    for (const auto& [kind, id] : {std::pair{OrderKind::Offer, "O.9"}, {OrderKind::Order, "Z.9"}}) {
        SCOPED_TRACE(id);
        TOrderHeader h = Draft(kind, id);
        for (int i = 0; i < 2; ++i) {
            TOrderLine l = Line(id, "", 1, 5000);
            l.Wal = "HUF";
            l.Kurs = 1.0366;
            ASSERT_TRUE(WriteOrderLine(kind, l)) << S(LastExecError);
        }
        h.Wal = "HUF";
        h.Kurs = 1.0366;
        h.przel = 100;
        ExpectAtomicAtEveryStatement(
            [&] {
                const TOrderSaveResult r = Save(kind, h);
                return SaveOutcome{r.ok, r.message};
            },
            {"zams", "zamsy", "towary"});
        // h still holds the number proposed for the draft, and the save is expected to keep it,
        // since no other document of that kind was saved meanwhile.
        EXPECT_EQ(Count("zamsy", "IDf = ? AND NrR = ?", {id, h.NrR}), 2);
        TOrderHeader back;
        ASSERT_TRUE(LoadOrderHeader(id, back));
        EXPECT_EQ(back.przel, 100);
        // A row of before the units were kept reads as one unit.
        ASSERT_EQ(UpdateRowById("zams", {{"przel", QVariant()}}, id), 1);
        // back still holds 100 from the first load, so reading 1 proves that the loader sets the
        // field for a NULL too.
        ASSERT_TRUE(LoadOrderHeader(id, back));
        EXPECT_EQ(back.przel, 1);
    }
}

// ---- reservations ------------------------------------------------------------------------------

class Reservations : public OrdersTest {
  public:
    // The line as last written. Its ID lets Change rewrite the same row and lets the cases delete
    // it.
    TOrderLine line;
    // The line goes to document Z.1 whatever the kind; the kind passed to WriteOrderLine decides
    // whether it reserves. A failed assertion here leaves just this helper, so the caller has to
    // look for it.
    void Add(double q, const QString& mag = "1", OrderKind kind = OrderKind::Order,
             const QString& kod = "A") {
        line = Line("Z.1", kod, q, 10, "23%", mag);
        ASSERT_TRUE(WriteOrderLine(kind, line)) << S(LastExecError);
    }
    // The quantity is the new total, not a difference: Add(5) then Change(3) must leave 3
    // reserved. The work is done on a copy, so line keeps the last stored state if the write
    // fails.
    void Change(double q, const QString& mag = "1") {
        TOrderLine l = line;
        l.il = q;
        l.Mag = mag;
        ASSERT_TRUE(WriteOrderLine(OrderKind::Order, l)) << S(LastExecError);
        line = l;
    }
};

// The rule under test: a line gives back the amount recorded in its own Rez, once, whichever
// routine ends it. Each case starts from fresh cards and an empty draft Z.1, and its steps leave
// the expected amount on card A.
TEST_P(Reservations, EveryLineGivesBackExactlyWhatItReserved) {
    struct Case {
        const char* name;
        std::function<void(Reservations&)> steps;
        double rez;  // what the card holds reserved afterwards
    };
    const std::vector<Case> cases = {
        {"a new line reserves", [](Reservations& t) { t.Add(5); }, 5},
        {"a change reserves the new quantity", [](Reservations& t) {
             // The old 5 must go back as the 3 is taken; adding without giving back would leave 8.
             t.Add(5);
             t.Change(3);
         }, 3},
        {"a deleted line gives back", [](Reservations& t) {
             t.Add(5);
             ASSERT_TRUE(DeleteOrderLine(t.line.ID));
         }, 0},
        {"a dropped draft gives back", [](Reservations& t) {
             t.Add(5);
             ASSERT_TRUE(DropDraft("Z.1"));
         }, 0},
        {"the user's leftover drafts give back", [](Reservations& t) {
             // DropDraft is told the document, while this call finds the drafts by user and kind;
             // both must release the lines before the rows go.
             t.Add(5);
             ASSERT_TRUE(DeleteUserDrafts(OrderKind::Order));
         }, 0},
        {"the invoice releases once", [](Reservations& t) {
             // The lines hold 5 + 2 = 7. The first release clears it, and the two later calls must
             // find nothing: a second give-back would take the card to -7.
             t.Add(5);
             t.Add(2);
             ASSERT_TRUE(ReleaseOrderReservations("Z.1"));  // advance invoice
             ASSERT_TRUE(ReleaseOrderReservations("Z.1"));  // final invoice
             ASSERT_TRUE(DeleteOrderDocument("Z.1"));       // and the order deleted afterwards
         }, 0},
        {"an advance invoice keeps them, the final one releases", [](Reservations& t) {
             t.Add(5);
             // The document type decides: VZA leaves the 5 reserved and VAT releases it. The
             // second VAT document must not release again.
             ASSERT_TRUE(RealiseFromSalesDocument("ZAMS", "Z.1", "VZA", "FZ/1", TodayText()));
             EXPECT_NEAR(t.Rez("A"), 5, 1e-9);
             ASSERT_TRUE(RealiseFromSalesDocument("ZAMS", "Z.1", "VAT", "FV/1", TodayText()));
             ASSERT_TRUE(RealiseFromSalesDocument("ZAMS", "Z.1", "VAT", "FV/2", TodayText()));
             EXPECT_EQ(QueryValue("SELECT Stan FROM " + Tab("zams") + " WHERE ID = ?", {"Z.1"})
                           .toInt(),
                       3);
         }, 0},
        {"a line changed on a realised order reserves nothing again", [](Reservations& t) {
             t.Add(5);
             ASSERT_TRUE(RealiseFromSalesDocument("ZAMS", "Z.1", "VAT", "FV/1", TodayText()));
             // Neither the new 7 nor the difference of 2 may be reserved, as no later step would
             // release it for a realised order.
             t.Change(7);
         }, 0},
        {"a deleted order gives back", [](Reservations& t) {
             t.Add(5);
             ASSERT_TRUE(DeleteOrderDocument("Z.1"));
         }, 0},
        {"a clone that reserved nothing gives nothing back", [](Reservations& t) {
             t.Add(5);
             // The copy is inserted as raw rows, so no routine reserves for it.
             ASSERT_EQ(InsertRow("zams", {{"ID", "Z.2"}, {"Ro", "z"}, {"Stan", 1},
                                          {"Akt", "T"}, {"Anul", "N"}, {"Wers", 0}}),
                       1);
             // Quantity 5 with Rez 0 separates the two amounts: giving back by quantity would take
             // away the 5 that belongs to the line of Z.1, leaving 0 instead of 5.
             ASSERT_EQ(InsertRow("zamsy", {{"ID", "ZS.2"}, {"IDf", "Z.2"}, {"Kod", "A"},
                                           {"Mag", "1"}, {"il", 5.0}, {"Rez", 0.0},
                                           {"Anul", "N"}, {"Wers", 0}}),
                       1);
             ASSERT_TRUE(DeleteOrderDocument("Z.2"));
         }, 5},
        {"reservations switched off in between", [](Reservations& t) {
             // The line is written with reservations off and so records 0. Deleting it with the
             // setting on again must go by that record, or the card would fall to -5.
             SetSetting("REZ", "N");
             t.Add(5);
             SetSetting("REZ", "T");
             ASSERT_TRUE(DeleteOrderLine(t.line.ID));
         }, 0},
        {"a service reserves nothing",
         [](Reservations& t) { t.Add(5, "1", OrderKind::Order, "U"); }, 0},
        {"offer lines never reserve",
         [](Reservations& t) { t.Add(5, "1", OrderKind::Offer); }, 0},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        // ExecSql gives 1 for success, not the number of rows: the towary delete expects 1 too,
        // though two cards are there from the second pass on.
        ASSERT_EQ(ExecSql("DELETE FROM " + Tab("zamsy")), 1);
        ASSERT_EQ(ExecSql("DELETE FROM " + Tab("zams")), 1);
        ASSERT_EQ(ExecSql("DELETE FROM " + Tab("towary")), 1);
        AddCard("A");
        // The last argument makes U a service card. It must show 0 after each case, not just after
        // the one that sells it.
        AddCard("U", "1", "U");
        Draft(OrderKind::Order, "Z.1");
        cases[i].steps(*this);
        // An assertion that fails inside a step leaves that lambda alone, so the test has to stop
        // itself here.
        if (HasFatalFailure()) return;
        EXPECT_NEAR(Rez("A"), cases[i].rez, 1e-9);
        EXPECT_NEAR(Rez("U"), 0, 1e-9);
    }
}

// The give-back has to use the warehouse stored with the line, not the new one. Taking 5 off
// warehouse 2 before adding 4 would leave it at -1 and warehouse 1 still at 5.
TEST_P(Reservations, MovingALineToAnotherWarehouseMovesItsReservation) {
    // With this flag on, the code A has a card in each warehouse with its own reserved amount.
    MultiWarehouse = "T";
    AddCard("A", "1");
    AddCard("A", "2");
    Draft(OrderKind::Order, "Z.1");
    Add(5, "1");
    Change(4, "2");
    EXPECT_NEAR(Rez("A", "1"), 0, 1e-9);
    EXPECT_NEAR(Rez("A", "2"), 4, 1e-9);
    ASSERT_TRUE(ReleaseOrderReservations("Z.1"));
    EXPECT_NEAR(Rez("A", "2"), 0, 1e-9);
    // The flag is global and outlives this test.
    MultiWarehouse = "N";
}

// ---- paid amount, states, order from offer, drafts ---------------------------------------------

TEST_P(OrderRecord, PartialPaymentsSurviveEveryHeaderWrite) {
    // The paid amount belongs to the payments: a header write changes it just when asked to,
    // through PaidChange.
    TOrderHeader h = Draft(OrderKind::Order, "Z.1");
    h.Wart = 200;
    TOrderSaveResult s = Save(OrderKind::Order, h);
    ASSERT_TRUE(s) << S(s.message);
    ASSERT_EQ(Fkontrol->AddDocumentPayment("ZS", "Z.1", TodayText(), 80), "OK");
    auto zap = [&] {
        return QueryValue("SELECT Zap FROM " + Tab("zams") + " WHERE ID = ?", {"Z.1"}).toDouble();
    };
    // This header was returned before the payment of 80, so its own paid amount is out of date.
    // Writing it back with Keep, or saving it, must not overwrite the 80 in the table.
    h = s.header;
    ASSERT_TRUE(WriteOrderHeader(h, false, PaidChange::Keep));
    ASSERT_TRUE(Save(OrderKind::Order, h, false));
    EXPECT_NEAR(zap(), 80, 1e-9);
    // Paid sets the whole value of the document, 200, not the remaining 120 and not 80 + 200.
    ASSERT_TRUE(WriteOrderHeader(h, false, PaidChange::Paid));
    EXPECT_NEAR(zap(), 200, 1e-9);
    ASSERT_TRUE(WriteOrderHeader(h, false, PaidChange::Unpaid));
    EXPECT_NEAR(zap(), 0, 1e-9);
}

// Follows one offer through an edit, the copying of its lines and the save of the order, which
// writes the order's number and date back to the offer.
TEST_P(OrderRecord, EditedOfferKeepsItsStateAndAnOrderFromItRealisesIt) {
    AddCard("A");
    TOrderHeader o = Draft(OrderKind::Offer, "O.1");
    TOrderLine priced = Line("O.1", "A", 2, 50);
    priced.Opis = "opis tylko na ofercie";
    ASSERT_TRUE(WriteOrderLine(OrderKind::Offer, priced));
    TOrderLine optional = Line("O.1", "A", 1, 5);
    optional.Rodz = "C";
    ASSERT_TRUE(WriteOrderLine(OrderKind::Offer, optional));
    TOrderSaveResult s = Save(OrderKind::Offer, o);
    ASSERT_TRUE(s) << S(s.message);
    // State 4 is set directly in the table. The edit below must leave it, though a new document
    // starts in state 1.
    ASSERT_EQ(UpdateRowById("zams", {{"Stan", 4}}, "O.1"), 1);
    ASSERT_TRUE(Save(OrderKind::Offer, s.header, false));
    EXPECT_EQ(QueryValue("SELECT Stan FROM " + Tab("zams") + " WHERE ID = ?", {"O.1"}).toInt(), 4);

    TOrderHeader z = Draft(OrderKind::Order, "ZO.1");
    // The copy renumbers positions from 1, drops the offer's description, keeps the price and
    // leaves out the line of kind C.
    ASSERT_TRUE(CopyOfferLines("O.1", "ZO.1", z.NrR)) << S(LastExecError);
    QList<TOrderLine> lines;
    ASSERT_TRUE(LoadOrderLines("ZO.1", lines));
    ASSERT_EQ(lines.size(), 1);  // the priced line only
    EXPECT_EQ(lines[0].Poz, 1);
    EXPECT_TRUE(lines[0].Opis.isEmpty());
    EXPECT_NEAR(lines[0].CN, 50, 1e-9);
    // The amount is 2, not 3: the optional line of quantity 1 was not copied, and the offer's own
    // lines hold nothing.
    EXPECT_NEAR(Rez("A"), 2, 1e-9);  // an order line reserves
    TOrderSaveRequest r;
    r.kind = OrderKind::Order;
    r.header = z;
    // Naming the offer makes the save mark it as well: state 4 becomes 3, Zam takes the order's
    // number and DZam its DWy.
    r.sourceOfferId = "O.1";
    const TOrderSaveResult saved = SaveOrderDocument(r);
    ASSERT_TRUE(saved) << S(saved.message);
    EXPECT_TRUE(saved.offerMarked);
    TOrderHeader after;
    ASSERT_TRUE(LoadOrderHeader("O.1", after));
    EXPECT_EQ(after.Stan, 3);
    EXPECT_EQ(after.Zam, saved.header.NrR);
    EXPECT_EQ(after.DZam, z.DWy);
}

// Two stations make an order of one offer at once: the second is told the offer has its order and
// keeps its draft; a user who chose to make another order (the offer's order read at the opening)
// makes it.
TEST_P(OrderRecord, AnOfferOrderedMeanwhileOnAnotherStationIsNotOrderedAgain) {
    ASSERT_TRUE(Save(OrderKind::Offer, Draft(OrderKind::Offer, "O.1")));
    // seen is the order number the user saw on the offer when opening it, empty for none. The save
    // compares it with what the offer holds now.
    auto fromOffer = [&](const QString& id, const QString& seen) {
        TOrderSaveRequest r;
        r.kind = OrderKind::Order;
        r.header = Draft(OrderKind::Order, id);
        r.sourceOfferId = "O.1";
        r.sourceOfferSeenOrder = seen;
        return SaveOrderDocument(r);
    };
    const TOrderSaveResult first = fromOffer("ZO.1", "");
    ASSERT_TRUE(first) << S(first.message);
    EXPECT_TRUE(first.offerMarked);
    // This station still believes the offer has no order, while the offer already carries the
    // first order's number, so the save is refused.
    const TOrderSaveResult second = fromOffer("ZO.2", "");
    EXPECT_FALSE(second);
    EXPECT_EQ(S(second.message), S("Z oferty wystawiono już zamówienie " + first.header.NrR));
    EXPECT_EQ(Count("zams", "ID = ? AND Akt = ?", {"ZO.2", "$"}), 1);  // still the draft
    TOrderHeader offer;
    ASSERT_TRUE(LoadOrderHeader("O.1", offer));
    EXPECT_EQ(offer.Zam, first.header.NrR);
    // Here the number seen equals the stored one, so the user knows of the first order and a
    // further one is allowed. The offer then points to the newest order.
    const TOrderSaveResult again = fromOffer("ZO.3", first.header.NrR);
    ASSERT_TRUE(again) << S(again.message);
    ASSERT_TRUE(LoadOrderHeader("O.1", offer));
    EXPECT_EQ(offer.Zam, again.header.NrR);
    EXPECT_EQ(offer.Stan, 3);
}

// Drafts may still be open in another session of the same user, so they stay until no such session
// is recorded.
TEST_P(OrderRecord, LeftoverDraftsAreKeptWhileTheUserWorksOnAnotherComputer) {
    Draft(OrderKind::Order, "Z.1");
    // The row stands for the current user logged in on computer KOMP2.
    ASSERT_EQ(InsertRow("uzytak", {{"ID", "S.1"}, {"Alias", CurrentUserAlias}, {"Komp", "KOMP2"},
                                   {"Anul", "N"}, {"Wers", 0}}),
              1);
    const TDraftDrop kept = DeleteUserDrafts(OrderKind::Order);
    EXPECT_TRUE(kept.keptForOtherSession);
    EXPECT_EQ(Count("zams", "ID = ?", {"Z.1"}), 1);
    ASSERT_EQ(ExecSql("DELETE FROM " + Tab("uzytak")), 1);
    const TDraftDrop dropped = DeleteUserDrafts(OrderKind::Order);
    EXPECT_EQ(dropped.documents, 1);
    EXPECT_EQ(Count("zams", "ID = ?", {"Z.1"}), 0);
}

// 12A4 has a letter and 00415 five digits, so neither counts. 9999 has no follower of four digits
// and does not block the result, which is 41 + 1 padded to 0042; the gap at 0008 is not filled.
TEST_P(OrderRecord, NextFreeCodeCountsOnlyCodesOfTheLengthInDigits) {
    EXPECT_EQ(NextFreeGoodsCode(4), "0001");
    for (const char* kod : {"0041", "0007", "12A4", "00415", "9999"}) AddCard(kod);
    EXPECT_EQ(NextFreeGoodsCode(4), "0042");
}

TEST_P(OrderRecord, CardCurrencyTakesItsLatestRate) {
    DomesticCurrency = "PLN";
    // Dates are stored as yyyyMMdd text, whose order is that of the calendar, so the March rate
    // 4.3 wins over 4.2.
    for (const auto& [id, date, rate] : {std::tuple{"K.1", "20260101", 4.2},
                                         std::tuple{"K.2", "20260301", 4.3}})
        ASSERT_EQ(InsertRow("kursy", {{"ID", id}, {"SW", "EUR"}, {"Data", date}, {"Ks", rate},
                                      {"Anul", "N"}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    EXPECT_DOUBLE_EQ(LatestCurrencyRate("EUR"), 4.3);
    EXPECT_DOUBLE_EQ(LatestCurrencyRate("PLN"), 1);
    // A currency with no stored rate gives 1, the same as the domestic one.
    EXPECT_DOUBLE_EQ(LatestCurrencyRate("USD"), 1);
    // 10 EUR on the card in a PLN document.
    EXPECT_NEAR(CardPriceInDocument(10, "EUR", LatestCurrencyRate("EUR"), "PLN", 1), 43, 1e-9);
}

// What the documents' routines read of a document's lines, read with a failure at every step of
// its rows: the routine fails and changes nothing, or is done on every line (every reservation
// given back, every line discounted, copied or cloned), never on the lines read before the
// failure as if they were all.
TEST_P(OrderRecord, ReadsOfTheLinesFailingPastTheirFirstRowsChangeNothing) {
    if (DM1->Dialect() != SqlDialect::SQLite) GTEST_SKIP() << "the reads are interrupted by SQLite";
    constexpr int kLines = 4;
    const QStringList codes{"A", "B", "C", "D"};
    for (const QString& kod : codes) AddCard(kod);
    // The stored rows the routines may change.
    const auto state = [] { return TableSnapshot({"zams", "zamsy", "towary"}); };
    // The sum runs over all cards, so an amount given back to the wrong card would not show here;
    // the snapshots compare the rows themselves.
    const auto reserved = [this] {
        return QueryValue("SELECT SUM(Rez) FROM " + Tab("towary")).toDouble();
    };
    struct Case {
        const char* name;
        const char* read;  // the text of the statement interrupted (its values as :0, :1 …)
        std::function<bool()> run;
        std::function<void()> doneInFull;
    };
    // Filled by the clone case's run and read by its doneInFull, so it has to live outside both
    // lambdas.
    QString cloneId;
    // The read text picks which statement is interrupted. Three cases share "Rez <> 0" because
    // release, deletion and invoicing all look for the lines that still hold something.
    const std::vector<Case> cases = {
        {"the order's reservations given back", "Rez <> 0",
         [] { return ReleaseOrderReservations("Z.1"); },
         [&] { EXPECT_DOUBLE_EQ(reserved(), 0); }},
        {"the order deleted", "Rez <> 0", [] { return DeleteOrderDocument("Z.1"); },
         [&] {
             EXPECT_DOUBLE_EQ(reserved(), 0);
             EXPECT_EQ(Count("zamsy", "IDf = 'Z.1'"), 0);
         }},
        {"the order realised by its invoice", "Rez <> 0",
         [] { return RealiseFromSalesDocument("ZAMS", "Z.1", "VAT", "FV/1", TodayText()); },
         [&] { EXPECT_DOUBLE_EQ(reserved(), 0); }},
        {"the user's leftover drafts dropped", "AND Akt = :1 AND UZ = :2",
         [] { return DeleteUserDrafts(OrderKind::Order).ok; },
         [&] {
             // Z.1 and Z.2 are both order drafts of this user, so both must go; the offer draft is
             // of another kind.
             EXPECT_DOUBLE_EQ(reserved(), 0);
             EXPECT_EQ(Count("zams", "Ro = 'z'"), 0);
         }},
        {"the document's discount", "SELECT ID, Cena, NB, VAT FROM",
         [] { return ApplyDocumentDiscount("Z.1", 10); },
         [&] { EXPECT_EQ(Count("zamsy", "IDf = 'Z.1' AND PrRab = 10"), kLines); }},
        {"an order from the offer", "AND Rodz = :1 AND Anul <> :2",
         [] { return CopyOfferLines("O.1", "Z.2", "ZAS/2"); },
         [&] { EXPECT_EQ(Count("zamsy", "IDf = 'Z.2'"), kLines); }},
        {"the order cloned", "IDf = :0 AND Anul <> :1 ORDER BY Poz, ID",
         [&] {
             QString error;
             cloneId = CloneOrderDocument(OrderKind::Order, "Z.1", &error);
             // Exactly one of the two may be filled: an ID on success, an error text on failure.
             EXPECT_NE(cloneId.isEmpty(), error.isEmpty());
             return !cloneId.isEmpty();
         },
         [&] { EXPECT_EQ(Count("zamsy", "IDf = ?", {cloneId}), kLines); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ExecSql("DELETE FROM " + Tab("zamsy")));
        ASSERT_TRUE(ExecSql("DELETE FROM " + Tab("zams")));
        // The raw deletes above give nothing back to the cards, so the reserved amounts are
        // cleared by hand.
        ASSERT_TRUE(ExecSql("UPDATE " + Tab("towary") + " SET Rez = 0"));
        // An order of four lines reserving 2 of each card, an offer of four priced lines and
        // the draft of an order made from it.
        Draft(OrderKind::Order, "Z.1");
        Draft(OrderKind::Offer, "O.1");
        Draft(OrderKind::Order, "Z.2");
        for (const QString& kod : codes) {
            TOrderLine z = Line("Z.1", kod, 2, 50);
            ASSERT_TRUE(WriteOrderLine(OrderKind::Order, z)) << S(LastExecError);
            TOrderLine o = Line("O.1", kod, 1, 40);
            ASSERT_TRUE(WriteOrderLine(OrderKind::Offer, o)) << S(LastExecError);
        }
        // Four order lines of 2 make 8; the offer lines add nothing.
        ASSERT_DOUBLE_EQ(reserved(), 2 * kLines);
        int n = 1;
        // The rows are set up once per case, not per step: a failed run must change nothing, so
        // the next step starts from the same state. The first run that is not interrupted does the
        // work and ends the loop; 3000 just bounds it.
        for (bool reachedEnd = false; !reachedEnd && n < 3000; ++n) {
            SCOPED_TRACE("step " + std::to_string(n));
            // Taken before the interruption exists, so the snapshot's own reads are not disturbed.
            const QStringList before = state();
            TReadInterruption interruption(c.read, n);
            const bool ok = c.run();
            reachedEnd = !interruption.Hit();
            if (ok)
                c.doneInFull();
            else
                EXPECT_EQ(state(), before);
            if (!ok && reachedEnd) ADD_FAILURE() << "failed with every row read: " << S(LastExecError);
            // After an unexpected outcome the rows may have changed, so further steps would prove
            // nothing.
            if (ok != reachedEnd) break;
        }
        // This also guards the texts in the cases: if one no longer matched a statement, the first
        // run would succeed and n would stop at 2.
        EXPECT_GT(n, 20) << "the lines' read is interrupted past its first rows";
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, OrderRecord, AllEngines(), EngineNamer());
// A TEST_P body runs just for fixtures that are instantiated, so the second fixture needs its own
// line.
INSTANTIATE_TEST_SUITE_P(Engines, Reservations, AllEngines(), EngineNamer());

}  // namespace
}  // namespace trovela::test
