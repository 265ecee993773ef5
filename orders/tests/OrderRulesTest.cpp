// The arithmetic of offers and orders without a database: totals per VAT rate on both price
// bases, the discount of a line, card prices in the document's currency, the print options and
// the checks of the line dialogs.
#include <gtest/gtest.h>

#include "core/Globals.h"
#include "core/Values.h"
#include "orders/OrderRules.h"

namespace trovela {
namespace {

// Builds a line the way a document would hold it: the rate is kept both as text and as a number,
// and the price goes in through SetLinePrice on the basis given. By default the line is net,
// undiscounted and of kind "A".
TOrderLine L(double il, double price, const QString& vat, const QString& basis = "N",
             double discount = 0, const QString& rodz = "A") {
    TOrderLine l;
    l.il = il;
    l.NVat = vat;
    // A text with no number gives 0, so "ZW" and "0%" share the rate 0 and differ only in NVat.
    // The copy is needed because remove() changes the string it is called on.
    l.VAT = QString(vat).remove('%').toDouble();
    // The rate is already in the line at this point; keep the order, as turning net into gross or
    // back needs it.
    SetLinePrice(l, price, basis);
    l.PrRab = discount;
    l.Rodz = rodz;
    return l;
}

// On the net basis VAT is added to each rate's sum; on the gross basis it is taken out of it: 20 ×
// 23 / 123 = 3.74, leaving 16.26 net. The three lines of 0.33 tell the two ways of rounding apart:
// 0.99 × 23 % gives 0.23, while rounding each line's 0.0759 to 0.08 would give 0.24.
TEST(OrderTotals, VatIsWorkedOutOncePerRateFromTheRatesTotals) {
    const struct {
        const char* name;
        QList<TOrderLine> lines;
        QString basis;
        // The kind decides whether Rodz matters: the "C" line of 5 × 100 adds nothing to an offer,
        // while an order counts even a line with an empty Rodz.
        OrderKind kind;
        double net, vat, gross;
    } cases[] = {
        {"net, two rates of one class", {L(1, 100, "23%"), L(1, 100, "5%")}, "N",
         OrderKind::Order, 200, 28, 228},
        {"net, 2 x 10 at 23 %", {L(2, 10, "23%")}, "N", OrderKind::Offer, 20, 4.6, 24.6},
        {"gross, 2 x 10 at 23 %", {L(2, 10, "23%", "B")}, "B", OrderKind::Offer, 16.26, 3.74, 20},
        {"gross 123 at 23 %", {L(1, 123, "23%", "B")}, "B", OrderKind::Order, 100, 23, 123},
        {"rounding per rate, not per line", {L(1, 0.33, "23%"), L(1, 0.33, "23%"), L(1, 0.33, "23%")},
         "N", OrderKind::Order, 0.99, 0.23, 1.22},
        {"zero rate and exempt carry no VAT", {L(1, 50, "0%"), L(1, 50, "ZW"), L(1, 100, "8%")},
         "N", OrderKind::Order, 200, 8, 208},
        {"optional offer lines are not counted", {L(1, 100, "23%"), L(5, 100, "23%", "N", 0, "C")},
         "N", OrderKind::Offer, 100, 23, 123},
        {"order lines count whatever their kind", {L(1, 100, "23%"), L(1, 100, "23%", "N", 0, "")},
         "N", OrderKind::Order, 200, 46, 246},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TOrderTotals t = ComputeOrderTotals(c.lines, c.basis, c.kind);
        // The tolerance is far below a hundredth, so an amount left unrounded, such as 0.2277 for
        // 0.23, fails.
        EXPECT_NEAR(t.net, c.net, 1e-9);
        EXPECT_NEAR(t.vat, c.vat, 1e-9);
        EXPECT_NEAR(t.gross, c.gross, 1e-9);
    }
}

TEST(OrderTotals, FiftyLineOfferWithMixedRatesAndDiscountsSumsPerRate) {
    // 50 lines in EUR at 23, 8, 5 and 0 %, every third 12.5 % off a list price of 40,00 (35,00),
    // the others at 20,00; every tenth line optional. Per rate: the priced lines' values.
    const char* rates[] = {"23%", "8%", "5%", "0%"};
    QList<TOrderLine> lines;
    // Indexed like rates, by i % 4, so each sum gathers the lines of one rate.
    double net[4] = {0, 0, 0, 0};
    for (int i = 0; i < 50; ++i) {
        const bool discounted = i % 3 == 0;
        TOrderLine l = L(1 + i % 2, discounted ? DiscountedPrice(40, 12.5) : 20, rates[i % 4], "N",
                         discounted ? 12.5 : 0, i % 10 == 9 ? "C" : "A");
        // L was given the price after the discount, so the list price is put in separately.
        l.Cena = discounted ? 40 : 20;
        l.Wal = "EUR";
        if (l.Rodz == "A") net[i % 4] += RoundTo(2, l.CN * l.il);
        lines << l;
    }
    EXPECT_NEAR(lines[0].CN, 35, 1e-9);
    const TOrderTotals t = ComputeOrderTotals(lines, "N", OrderKind::Offer);
    // VAT is rounded once for each rate; net[3] is missing because its rate is 0.
    const double vat = RoundTo(2, net[0] * 23 / 100) + RoundTo(2, net[1] * 8 / 100) +
                       RoundTo(2, net[2] * 5 / 100);
    EXPECT_NEAR(t.net, net[0] + net[1] + net[2] + net[3], 1e-9);
    EXPECT_NEAR(t.vat, vat, 1e-9);
    EXPECT_NEAR(t.gross, t.net + vat, 1e-9);
    // The 0 % lines form a group of their own although they bring no VAT.
    EXPECT_EQ(t.detail.rates.size(), 4);
}

TEST(OrderTotals, DiscountTotalIsWhatTheLineDiscountsTookOff) {
    // 2 × 90 gross after 10 % off 100: 20 taken off, 200 before the discount.
    const TOrderTotals t = ComputeOrderTotals({L(2, 90, "23%", "B", 10)}, "B", OrderKind::Order);
    EXPECT_NEAR(t.discount, 20, 1e-9);
    EXPECT_NEAR(t.GrossBeforeDiscount(), 200, 1e-9);
    // A line without a discount percent contributes nothing to the discount total.
    EXPECT_NEAR(ComputeOrderTotals({L(1, 90, "23%")}, "N", OrderKind::Order).discount, 0, 1e-9);
}

// The two functions are inverse: 100 less 12.5 % is 87.5, and 87.5 against 100 gives 12.5 back. A
// list price of 0 yields 0 percent, as there is nothing to divide by.
TEST(OrderLineRules, DiscountTakesOffTheGivenPercent) {
    EXPECT_NEAR(DiscountedPrice(200, 12.5), 175, 1e-9);
    EXPECT_NEAR(DiscountedPrice(100, 12.5), 87.5, 1e-9);
    EXPECT_NEAR(DiscountedPrice(200, 10), 180, 1e-9);
    EXPECT_NEAR(DiscountedPrice(200, 0), 200, 1e-9);
    EXPECT_NEAR(DiscountPercentOf(100, 87.5), 12.5, 1e-9);
    EXPECT_NEAR(DiscountPercentOf(0, 50), 0, 1e-9);
}

// The price goes through the home currency: multiplied by the card's rate, divided by the
// document's. EUR at 4.3 into USD at 4 makes 10 × 4.3 / 4 = 10.75.
TEST(OrderLineRules, CardPricesReachTheDocumentsCurrency) {
    // A global that decides which currency counts as home, so it is set before the first
    // conversion.
    DomesticCurrency = "PLN";
    const struct {
        const char* card;
        double cardRate;
        const char* doc;
        double docRate, price, expected;
    } cases[] = {
        {"PLN", 1, "EUR", 4, 10, 2.5},   // home-currency card in a foreign document
        {"", 1, "EUR", 4, 10, 2.5},      // a card without currency is in the home currency
        {"EUR", 4, "PLN", 1, 10, 40},    // a foreign card in a home document
        {"EUR", 4.3, "USD", 4, 10, 10.75},
        {"EUR", 4, "EUR", 4.5, 10, 10},  // the card's own currency: unchanged
        {"PLN", 1, "EUR", 0, 10, 10},    // a rate of 0 counts as 1
    };
    for (const auto& c : cases)
        EXPECT_NEAR(CardPriceInDocument(c.price, c.card, c.cardRate, c.doc, c.docRate),
                    c.expected, 1e-9)
            << c.card << " -> " << c.doc;
}

// Each rate is first divided by its units: 103.66 / (1.0366 / 100) = 10 000. The test above leaves
// the units out and gets the result for one unit.
TEST(OrderLineRules, CardPricesCountTheUnitsEachRateIsQuotedFor) {
    DomesticCurrency = "PLN";
    const struct {
        const char* card;
        double cardRate, cardUnits;
        const char* doc;
        double docRate, docUnits, price, expected;
    } cases[] = {
        // 103.66 PLN in a forint document at 1.0366 for 100: 10 000 HUF.
        {"PLN", 1, 1, "HUF", 1.0366, 100, 103.66, 10000},
        // 10 000 HUF on the card at 1.0366 for 100 in a PLN document: 103.66.
        {"HUF", 1.0366, 100, "PLN", 1, 1, 10000, 103.66},
        // 50 000 JPY at 2.7123 for 100 into euro at 4.3210: 1 356.15 / 4.3210.
        {"JPY", 2.7123, 100, "EUR", 4.321, 1, 50000, 1356.15 / 4.321},
        // A document written before the units were kept: 0 is one unit.
        {"PLN", 1, 1, "EUR", 4.321, 0, 43.21, 10},
    };
    // The yen row expects the plain quotient, about 313.85096, so the conversion must not round to
    // hundredths.
    for (const auto& c : cases)
        EXPECT_NEAR(CardPriceInDocument(c.price, c.card, c.cardRate, c.doc, c.docRate, c.cardUnits,
                                        c.docUnits),
                    c.expected, 1e-9)
            << c.card << " -> " << c.doc;
}

// Flags are read by position, and a text that ends early leaves the rest at their defaults. These
// depend on the kind: position 3 is on for an offer without it but off for an order.
TEST(OrderLineRules, PrintOptionsReadMissingFlagsAsTheirDefaults) {
    const TPrintFlags empty = ReadPrintFlags("", OrderKind::Offer);
    EXPECT_FALSE(empty.flag[0]);  // VAT
    EXPECT_FALSE(empty.flag[1]);  // discounts
    for (int i = 2; i < 7; ++i) EXPECT_TRUE(empty.flag[i]) << i;
    EXPECT_DOUBLE_EQ(empty.height, 3);
    const TPrintFlags order = ReadPrintFlags("TNT", OrderKind::Order);
    EXPECT_TRUE(order.flag[0]);
    EXPECT_FALSE(order.flag[1]);
    EXPECT_FALSE(order.flag[3]);  // the confirmation only when "T"
    TPrintFlags f;
    f.flag[1] = true;
    f.flag[5] = false;
    f.height = 2.5;
    // Written and read back with the same kind, since the kind affects how the flags are read.
    const TPrintFlags back = ReadPrintFlags(MakePrintFlags(f, OrderKind::Offer), OrderKind::Offer);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(back.flag[i], f.flag[i]) << i;
    EXPECT_DOUBLE_EQ(back.height, 2.5);
    // The positions not touched above show the defaults of TPrintFlags: 0 is off, 2 and 3 are on.
    EXPECT_EQ(MakePrintFlags(f, OrderKind::Order).left(4), "NTTT");
}

// The first failed check ends the work: the first row lacks everything yet reports only the name,
// field 0. Field -1 with an empty hint means the line passes. Only an order demands a code when
// the line is to become a card.
TEST(OrderLineRules, LineChecksRunInOrderAndNameTheirField) {
    const struct {
        OrderKind kind;
        const char* name;
        double q, price;
        const char *unit, *vat;
        bool card;
        const char* code;
        int field;
        const char* hint;
    } cases[] = {
        {OrderKind::Order, "", 0, 0, "", "", false, "", 0, "Należy wprowadzić nazwę towaru, usługi"},
        {OrderKind::Order, "X", 0, 1, "szt", "23%", false, "", 1,
         "Należy wprowadzić ilość towaru, usługi"},
        {OrderKind::Order, "X", 1, 0, "szt", "23%", false, "", 2,
         "Należy wprowadzić cenę towaru, usługi"},
        {OrderKind::Offer, "X", 1, 0, "szt", "23%", false, "", 2,
         "Należy wprowadzić ceną towaru, usługi"},
        {OrderKind::Order, "X", 1, 1, "", "23%", false, "", 3, "Należy wybrać jednostkę miary"},
        {OrderKind::Order, "X", 1, 1, "szt", "", false, "", 4, "Należy wybrać stawkę VAT"},
        {OrderKind::Order, "X", 1, 1, "szt", "23%", true, "", 5,
         "Jeżeli towar, usługa ma zostać zapisany do kartoteki należy nadać mu Kod"},
        {OrderKind::Offer, "X", 1, 1, "szt", "23%", true, "", -1, ""},
        {OrderKind::Order, "X", -1, -2, "szt", "23%", false, "", -1, ""},  // negatives pass
    };
    for (const auto& c : cases) {
        const TOrderLineCheck r =
            CheckLine(c.kind, c.name, c.q, c.price, c.unit, c.vat, c.card, c.code);
        EXPECT_EQ(r.hint, QString::fromUtf8(c.hint));
        EXPECT_EQ(r.field, c.field) << c.hint;
    }
}

}  // namespace
}  // namespace trovela
