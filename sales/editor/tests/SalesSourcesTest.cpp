// New sales documents built from their sources (offers, orders, goods issues, transport orders,
// advance invoices, purchases) on the schema's own tables of every engine: the header and lines
// copied, the source rows untouched, the stock moved only where the copy takes its own; and a
// saved document left half changed by an editor that never closed, put back at the next opening.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Values.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/SaveFaults.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "database/FirmSetup.h"
#include "sales/editor/QuickEntry.h"
#include "sales/editor/SalesBuyer.h"
#include "sales/editor/SalesOpening.h"
#include "sales/editor/SalesSources.h"
#include "sales/recurring/tests/ReadInterruption.h"
#include "shell/Tdane.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

// AdvanceLinePrices settles the gross first and works the net back from it. With no amount the
// gross is the percentage of the document's value: 30 % of 1230 is 369.00, and 369 / 1.23 gives
// 300.00 net. A non-zero amount replaces that step, so 123 gives 100.00 net although 30 % is
// passed too. With neither, both prices are zero. The function is passed no rate, so the 23 %
// behind these numbers is the global set first.
TEST(SalesSources, AdvanceLinePrices) {
    VatRateBasic = 23;
    struct Case {
        bool order;
        const char* basis;
        double wart, percent, amount, cn, cb;
    } cases[] = {
        {false, "N", 1230, 30, 0, 300.00, 369.00},  // a net offer: the value is the gross
        {false, "B", 1230, 30, 0, 300.00, 369.00},  // a gross offer: 30 % of 1230 is still 369
        {false, "B", 1230, 0, 369, 300.00, 369.00},  // an amount is the gross paid
        {true, "B", 1230, 30, 0, 300.00, 369.00},   // an order is always gross
        {true, "B", 1230, 30, 123, 100.00, 123.00},  // the amount wins over the percentage
        {true, "B", 1230, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const TAdvancePrices p = AdvanceLinePrices(c.order, c.basis, c.wart, c.percent, c.amount);
        EXPECT_DOUBLE_EQ(p.CN, c.cn) << c.basis << c.percent << c.amount;
        EXPECT_DOUBLE_EQ(p.CB, c.cb) << c.basis << c.percent << c.amount;
    }
}

// A line of one unit, so its prices are also its values. The gross is derived from the net, 1000
// at 23 % giving 1230.00, while the label, the rate and the class are stored as passed, even when
// they don't belong together.
TSalesLine AdvLine(const char* label, double rate, int cls, double net) {
    TSalesLine l;
    l.NVat = label;
    l.Vat = rate;
    l.stVAT = cls;
    l.il = 1;
    l.CN = net;
    l.CB = GrossFromNet2(net, rate);
    return l;
}

// The deductions come in two steps: AdvanceRates groups the advance's lines by VAT rate, then
// AdvanceDeductions spreads what is still to settle, Wart less WWart, over those groups. Half
// settled, 1230 - 615 leaves 615.00 gross, and 615 / 1.23 is 500.00 net. The four globals stand
// for the rates in force; changing them changes the classes and labels expected below.
TEST(SalesSources, DeductionsOfAnAdvanceInvoicePerRate) {
    VatRateBasic = 23;
    VatRatePreferential = 8;
    VatLabelBasic = "23%";
    VatLabelPreferential = "8%";
    struct Case {
        const char* what;
        QList<TSalesLine> lines;  // empty: the header classes below
        // N2, V2 and N0 matter only when there are no lines: N2 and V2 make the basic rate's
        // gross, 1000 + 230, and N0 the zero rate's 100, together the 1330 of Wart. Wart is the
        // advance's gross value and WWart the part of it already settled.
        double N2, V2, N0, Wart, WWart;
        QList<TAdvanceDeduction> expected;
    };
    const TSalesLine l23 = AdvLine("23%", 23, 2, 1000);  // 1230.00 gross
    const TSalesLine l8 = AdvLine("8%", 8, 1, 100);      // 108.00 gross
    const TSalesLine l5 = AdvLine("5%", 5, 4, 100);      // 105.00 gross
    // This line and the exempt one below both have the rate 0 and differ only in label and class,
    // so grouping by the number alone would merge them into a single deduction of 90.
    const TSalesLine l0 = AdvLine("0%", 0, 0, 50);
    const TSalesLine lzw = AdvLine("zw", 0, 3, 40);
    // Built with class 2, yet its deduction is expected with class 4: the class is worked out
    // again from the rate against the rates in force, not copied from the line.
    const TSalesLine l22 = AdvLine("22%", 22, 2, 1000);  // a rate no longer in force
    TSalesLine cancelled = l8;
    // The cancelled copy is worth 108.00 gross, but the Wart of its case stays at 1230. If it were
    // counted, an 8 % deduction would appear and take a share from the 23 % one.
    cancelled.Anul = "T";
    // The order of the expected deductions counts: it follows the order of the lines, and the last
    // one gets whatever gross the earlier ones left. An advance settled above its value, 1230 -
    // 1300 = -70, gives an empty list like one settled exactly, not a negative deduction.
    const Case cases[] = {
        {"never settled", {l23}, 0, 0, 0, 1230, 0, {{"23%", 23, 2, 1000, 1230}}},
        {"half settled", {l23}, 0, 0, 0, 1230, 615, {{"23%", 23, 2, 500, 615}}},
        {"settled in full: never deducted twice", {l23}, 0, 0, 0, 1230, 1230, {}},
        {"settled above its value", {l23}, 0, 0, 0, 1230, 1300, {}},
        {"two rates never settled",
         {l23, l8}, 0, 0, 0, 1338, 0,
         {{"23%", 23, 2, 1000, 1230}, {"8%", 8, 1, 100, 108}}},
        // 669 left: 669 × 1230 / 1338 = 615.00 at 23 %, the rest 54.00 at 8 %
        {"two rates half settled share the rest by gross",
         {l23, l8}, 0, 0, 0, 1338, 669,
         {{"23%", 23, 2, 500, 615}, {"8%", 8, 1, 50, 54}}},
        // 100 left of 213: 100 × 108 / 213 = 50.70 at 8 % (net 46.94), the rest 49.30 at 5 %
        // (net 46.95)
        {"the last rate takes the rounding",
         {l8, l5}, 0, 0, 0, 213, 113,
         {{"8%", 8, 1, 46.94, 50.70}, {"5%", 5, 4, 46.95, 49.30}}},
        {"zero rate and exempt are two rates",
         {l0, lzw}, 0, 0, 0, 90, 0,
         {{"0%", 0, 0, 50, 50}, {"zw", 0, 3, 40, 40}}},
        {"an old rate is another rate", {l22}, 0, 0, 0, 1220, 0, {{"22%", 22, 4, 1000, 1220}}},
        {"a cancelled line is left out", {l23, cancelled}, 0, 0, 0, 1230, 0,
         {{"23%", 23, 2, 1000, 1230}}},
        {"no lines: the header classes", {}, 1000, 230, 100, 1330, 0,
         {{"23%", 23, 2, 1000, 1230}, {"0%", 0, 0, 100, 100}}},
    };
    for (const Case& c : cases) {
        TAdvanceInvoice a;
        a.rates = AdvanceRates(c.lines, "N");
        a.N2 = c.N2;
        a.V2 = c.V2;
        a.N0 = c.N0;
        a.Wart = c.Wart;
        a.WWart = c.WWart;
        const QList<TAdvanceDeduction> got = AdvanceDeductions(a);
        // The sizes must agree before the loop, which indexes the expected list by the positions
        // of the one returned; a fatal check stops here instead of reading past its end.
        ASSERT_EQ(got.size(), c.expected.size()) << c.what;
        // Summed over the rates to show that rounding each one loses nothing: in the case of 8 %
        // and 5 %, 50.70 + 49.30 is the 100.00 left of 213 after 113.
        double gross = 0;
        for (int i = 0; i < got.size(); ++i) {
            EXPECT_EQ(S(got[i].NVat), S(c.expected[i].NVat)) << c.what;
            EXPECT_DOUBLE_EQ(got[i].Vat, c.expected[i].Vat) << c.what;
            EXPECT_EQ(got[i].stVAT, c.expected[i].stVAT) << c.what;
            EXPECT_DOUBLE_EQ(got[i].CN, c.expected[i].CN) << c.what;
            EXPECT_DOUBLE_EQ(got[i].CB, c.expected[i].CB) << c.what;
            gross += got[i].CB;
        }
        // What is deducted is exactly what was left to settle.
        if (!got.isEmpty() && c.WWart > 0)
            EXPECT_NEAR(gross, c.Wart - c.WWart, 0.001) << c.what;
    }
}

// The steps of the quick entry that need no database: the price taken from the list rows, the hint
// that explains it, the checks made before a line is added and the price stored before discount. A
// list row on the other basis is converted at the goods' rate, so 123 gross becomes 100 net at 23
// %, and 100 net becomes 123 gross.
TEST(SalesQuickEntry, PriceListsChecksAndThePriceBeforeDiscount) {
    SalePriceDecimals = 2;
    // Needed near the end of the test, where a row without a VAT label takes this one instead of
    // being stopped.
    VatLabelBasic = "23%";
    using R = TPriceListRow;
    struct Case {
        const char* what;
        QList<R> rows;
        // Counted from zero: of 80, 70, 60 level 0 takes 80 and level 2 takes 60. The rows hold
        // three columns, so level 3, the fourth, falls back to the first one and gives 80 again.
        int level;
        const char* basis;
        // The proposed price is the one the entry already has before the list is looked at. A
        // buyer's own row replaces it, while a general row only fills it when it is zero: 90 stays
        // 90, and 0 becomes the 50 of the list.
        double proposed, price;
        // Where the price is said to come from, which is not always where it was read: a general
        // row that fills an empty proposal still reports None, and one that leaves the proposal
        // alone reports General.
        ListPriceSource source;
    } cases[] = {
        {"no rows: the proposed price", {}, 0, "N", 90, 90, ListPriceSource::None},
        {"the buyer's row", {{"KLIENT", "N", 80, 70, 60}}, 0, "N", 90, 80, ListPriceSource::Buyer},
        {"the buyer's row of level 3", {{"KLIENT", "N", 80, 70, 60}}, 2, "N", 90, 60,
         ListPriceSource::Buyer},
        {"level 4 takes the first column", {{"KLIENT", "N", 80, 70, 60}}, 3, "N", 90, 80,
         ListPriceSource::Buyer},
        {"a later buyer's row wins", {{"KLIENT", "N", 80, 0, 0}, {"KLIENT", "N", 75, 0, 0}}, 0,
         "N", 90, 75, ListPriceSource::Buyer},
        {"a gross row on a net document", {{"KLIENT", "B", 123, 0, 0}}, 0, "N", 90, 100,
         ListPriceSource::Buyer},
        {"a net row on a gross document", {{"KLIENT", "N", 100, 0, 0}}, 0, "B", 90, 123,
         ListPriceSource::Buyer},
        {"a general row keeps the proposed price", {{"", "N", 50, 0, 0}}, 0, "N", 90, 90,
         ListPriceSource::General},
        {"a general row when nothing is proposed", {{"", "N", 50, 0, 0}}, 0, "N", 0, 50,
         ListPriceSource::None},
        {"another buyer's row is not taken", {{"INNY", "N", 10, 0, 0}}, 0, "N", 90, 90,
         ListPriceSource::None},
    };
    for (const Case& c : cases) {
        const TListPrice p = ClientListPrice(c.rows, "KLIENT", c.level, c.basis, 23, c.proposed);
        EXPECT_DOUBLE_EQ(p.price, c.price) << c.what;
        // Compared as integers so that a failure prints plain numbers.
        EXPECT_EQ(int(p.source), int(c.source)) << c.what;
    }
    EXPECT_EQ(S(ListPriceHint({80, ListPriceSource::Buyer}, "KLIENT")),
              "\nCennik indywidualny\n\ndla KLIENT\n");
    EXPECT_EQ(S(ListPriceHint({80, ListPriceSource::General}, "KLIENT")), "\nCena z cennika \n");

    // The checks of the add, one per click in their order.
    TEntryRow ok;
    ok.name = "Towar";
    // The starting row passes each check but the stock one. Its price of 110 lies exactly on the
    // floor of cost 100 plus the 10 % margin passed below, so 109.99 is the first price refused.
    // Its quantity of 5 exceeds the stock of 3 on purpose: a case that changes something else must
    // be stopped by an earlier check, before the stock is looked at.
    ok.unit = "szt";
    ok.vatLabel = "23%";
    ok.price = 110;
    ok.quantity = 5;
    ok.costNet = 100;
    ok.stock = 3;
    ok.isGoods = true;
    struct Check {
        const char* what;
        std::function<void(TEntryRow&)> change;
        // Decides what a shortage means: with it set the row is refused with a notice, without it
        // the row goes through and is only marked as short.
        bool uj;
        const char* notice;
        // The stop and the notice are separate results: a row without a name is stopped silently,
        // so a caller can't take an empty notice for permission to add the line.
        bool stop, shortOfStock;
    } checks[] = {
        {"minimum margin", [](TEntryRow& r) { r.price = 109.99; }, false,
         "Nie można sprzedać poniżej marży minimalnej", true, false},
        {"no name: no notice", [](TEntryRow& r) { r.name.clear(); }, false, "", true, false},
        {"no quantity", [](TEntryRow& r) { r.quantity = 0; }, false, "Należy wprowadzić ilość",
         true, false},
        {"no unit", [](TEntryRow& r) { r.unit.clear(); }, false,
         "Należy wprowadzić Jednostki Miary", true, false},
        {"no price",
         [](TEntryRow& r) {
             r.price = 0;
             // The cost has to go as well. With a cost of 100 a price of 0 would already fail the
             // minimum margin, and the check for a missing price would not be reached.
             r.costNet = 0;
         },
         false, "Należy wprowadzić cenę", true, false},
        {"more than the stock with UJ", [](TEntryRow&) {}, true,
         "Brak takiej ilości towaru na magazynie\n\nDostępne jest tylko 3", true, false},
        {"more than the stock without UJ: marked", [](TEntryRow&) {}, false, "", false, true},
        {"typed by hand: no stock check", [](TEntryRow& r) { r.stock = -1; }, true, "", false,
         false},
    };
    for (const Check& c : checks) {
        // Each case changes its own copy. CheckEntryRow can also write to the row it is given, as
        // the missing VAT label below shows, so a shared row would carry one case into the next.
        TEntryRow r = ok;
        c.change(r);
        const TEntryCheck got = CheckEntryRow(r, 10, c.uj, true);
        EXPECT_EQ(S(got.notice), c.notice) << c.what;
        EXPECT_EQ(got.stop, c.stop) << c.what;
        EXPECT_EQ(got.shortOfStock, c.shortOfStock) << c.what;
    }
    TEntryRow noVat = ok;
    noVat.vatLabel.clear();
    noVat.stock = -1;
    // With no margin asked for and a stock of -1, which switches the stock check off, the empty
    // label is the one thing out of order. It is filled in the row itself with the basic rate's
    // label and the row is accepted.
    EXPECT_FALSE(CheckEntryRow(noVat, 0, true, true).stop);
    EXPECT_EQ(S(noVat.vatLabel), "23%");
    // 100,00 at 10 %: 90,00 kept stores 100,00; 81,00 typed stores 90,00.
    EXPECT_DOUBLE_EQ(EntryPriceBeforeDiscount(90, 90, 100, 10), 100);
    // The typed 81 differs from the 90 that was offered, so the stored price is worked back from
    // it: 81 / 0.90 = 90.
    EXPECT_DOUBLE_EQ(EntryPriceBeforeDiscount(81, 90, 100, 10), 90);
}

// BuyerFromCard turns a buyer's card into header fields, depending on the mode and the kind of
// document. The name and the address are filled in both modes tried here, the payment terms only
// for a new document, so that reopening a saved one doesn't overwrite the terms it was issued
// with.
TEST(SalesBuyer, WhatACardPutsIntoTheHeader) {
    TClientRecord c;
    c.ID = "K1";
    c.Alias = "KOWAL";
    c.Nazw = "Kowal";
    c.Nazw2 = "sp. z o.o.";
    // Has one decimal too many on purpose: the header is expected to get the discount rounded to
    // 5.56.
    c.Rab = 5.555;
    // The card counts price levels from one and the header from zero, so 3 arrives as level 2.
    c.Cen = 3;
    c.Fp = "Przelew";
    c.Dni = 21;
    // One text field holding several tagged values: DOW arrives as the farmer's identity card, and
    // D set to T makes the payment days count from receipt.
    c.RR = "<DOW>ABC</DOW><D>T</D>";
    c.KAdr = "T";
    c.KUlic = "Polna 2";
    c.KKodP = "00-002";
    c.KMias = "Radom";
    struct Case {
        const char* what;
        std::function<void(TClientRecord&)> change;
        const char* mode;
        const char* kind;
        const char* name;
        // False for a document opened in mode E; the days in that row are then only a filler and
        // are not compared.
        bool terms;
        int days;
        // Street first, then postcode and town on a second line. A filled AdrD replaces the whole
        // text and is not joined to it.
        const char* address;
    } cases[] = {
        {"two name parts: two blanks", [](TClientRecord&) {}, "N", "VAT", "Kowal  sp. z o.o.",
         true, 21, "Polna 2\n00-002 Radom"},
        {"one part: a trailing blank", [](TClientRecord& r) { r.Nazw2.clear(); }, "N", "VAT",
         "Kowal ", true, 21, "Polna 2\n00-002 Radom"},
        {"a pro-forma gets 7 days", [](TClientRecord&) {}, "N", "PRO", "Kowal  sp. z o.o.", true,
         7, "Polna 2\n00-002 Radom"},
        {"a saved document keeps its terms", [](TClientRecord&) {}, "E", "VAT",
         "Kowal  sp. z o.o.", false, 0, "Polna 2\n00-002 Radom"},
        {"the delivery address wins", [](TClientRecord& r) { r.AdrD = "Magazyn 1"; }, "N", "VAT",
         "Kowal  sp. z o.o.", true, 21, "Magazyn 1"},
    };
    for (const Case& k : cases) {
        TClientRecord r = c;
        k.change(r);
        const TBuyerFields b = BuyerFromCard(r, k.mode, k.kind);
        EXPECT_EQ(S(b.Name), k.name) << k.what;
        EXPECT_EQ(b.termsSet, k.terms) << k.what;
        // Days, discount, price level and counting from receipt are set together or not at all, so
        // they are read only when termsSet says so.
        if (k.terms) {
            EXPECT_EQ(b.paymentDays, k.days) << k.what;
            EXPECT_DOUBLE_EQ(b.discount, 5.56) << k.what;
            EXPECT_EQ(b.priceLevel, 2) << k.what;
            EXPECT_TRUE(b.daysFromReceipt) << k.what;
        }
        EXPECT_EQ(S(b.deliveryAddress), k.address) << k.what;
        EXPECT_EQ(S(b.farmerIdCard), "ABC") << k.what;
    }
    // Chosen in the list: the card's days also for a pro-forma.
    TChosenClient ch;
    ch.ID = "K1";
    ch.Name = "Kowal";
    // The blank in front belongs to the second name as the list gives it. One more is put between
    // the parts, which makes the same two blanks as a name built from the card.
    ch.Name2 = " sp. z o.o.";
    ch.PaymentForm = "Przelew";
    ch.PaymentDays = 21;
    const TBuyerFields b = BuyerFromChosen(ch, "PRO");
    EXPECT_EQ(S(b.Name), "Kowal  sp. z o.o.");
    EXPECT_EQ(b.paymentDays, 21);
}

// The fixture runs each test on real tables of one engine and sets the process-wide pointers
// Fkontrol and dane to its own members, as the code under test reaches the session through them.
// The helpers write their rows directly, bypassing the code under test, so stock moves only when a
// test opens, changes or discards a document.
class SalesSourcesDbTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A skip or a fatal failure in the base SetUp ends only that function, so it has to be
        // asked about here. Going on would create tables on an engine that isn't there. The same
        // holds after the tables are created.
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"defs", "towary", "spec", "faktury", "dok", "uzytak", "klienci",
                                    "uzyt", "opc", "firmy", "ewid", "dokedyc", "zams", "zamsy"});
        if (HasFatalFailure()) return;
        ASSERT_TRUE(SeedDefaultDictionaries("firma")) << S(LastExecError);
        test::ResetKontrolSession();
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        kontrol_->ComputerName = "KOMP1";
        dane = &session_;
        ASSERT_TRUE(session_.LoadSettings());
        TestUi().Reset();
    }
    // The globals are cleared first, so nothing can reach the kontrol object once it is destroyed
    // or the session once the fixture is gone. The settings are process-wide as well: without the
    // Clear, a test that turns on UJ or a minimum margin would change the checks of the tests
    // after it.
    void TearDown() override {
        dane = nullptr;
        Fkontrol = nullptr;
        kontrol_.reset();
        Settings().Clear();
        EngineTest::TearDown();
    }
    // A goods card in warehouse 1. The tests count on its derived values: the ID is T. and the
    // code, which is how they update a card later, and Kat is K- and the code, which shows whether
    // a copied line took its category from the card. The default cost of 50 differs from the cost
    // on order lines for the same reason.
    void Card(const QString& kod, double stan, double cz = 50) {
        ASSERT_EQ(InsertRow("towary", {{"ID", "T." + kod},
                                       {"Kod", kod},
                                       {"Nazw", "Towar " + kod},
                                       {"Mag", QString("1")},
                                       {"TU", QString("T")},
                                       {"STAN", stan},
                                       {"Cz", cz},
                                       {"Kat", "K-" + kod},
                                       {"Vat", 23.0},
                                       {"NVat", QString("23%")},
                                       {"Akt", QString("N")},
                                       {"Anul", QString("N")},
                                       {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    // A service card differs from goods by TU set to U and carries no stock or cost, so a line for
    // it has nothing to post.
    void Service(const QString& kod) {
        ASSERT_EQ(InsertRow("towary", {{"ID", "T." + kod},
                                       {"Kod", kod},
                                       {"Nazw", QString("Transport")},
                                       {"Mag", QString("1")},
                                       {"TU", QString("U")},
                                       {"Vat", 23.0},
                                       {"NVat", QString("23%")},
                                       {"Akt", QString("N")},
                                       {"Anul", QString("N")},
                                       {"Wers", 0}}),
                  1);
    }
    // Looked up by code, so a test should keep one card to a code. A stock that is NULL reads as
    // 0.
    double Stan(const QString& kod) {
        return QueryValue("SELECT STAN FROM " + Tab("towary") + " WHERE Kod = ?", {kod}).toDouble();
    }
    qint64 Count(const QString& table, const QString& where, const QVariantList& p = {}) {
        return QueryValue("SELECT COUNT(*) FROM " + Tab(table) + " WHERE " + where, p).toLongLong();
    }
    // All columns of the chosen rows as one text, so that two snapshots are equal only if no
    // column changed. Sorting by ID keeps the comparison independent of the order in which an
    // engine returns rows, and also means the table must have that column. NULL and an empty text
    // look the same here.
    QString Snapshot(const QString& table, const QString& where, const QVariantList& p) {
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, "SELECT * FROM " + Tab(table) + " WHERE " + where + " ORDER BY ID",
                              p));
        QStringList rows;
        for (; !ds.Eof(); ds.Next()) {
            QStringList cells;
            for (int i = 0; i < ds.FieldCount(); ++i) cells << ds.Field(i).toString();
            rows << cells.join("|");
        }
        return rows.join("\n");
    }
    // The rate and the gross are at 23 % whatever label is passed, so a line labelled 7% differs
    // in its label alone, and a warning about it must come from the label. The cost is 10 where
    // the card has 50, which lets a test see which of the two a copied line took.
    void ZamsLine(const QString& id, const QString& idf, int poz, const QString& kod, double il,
                  double cn, const QString& nvat = "23%") {
        ASSERT_EQ(InsertRow("zamsy", {{"ID", id},
                                      {"IDf", idf},
                                      {"Poz", poz},
                                      {"Kod", kod},
                                      {"Nazw", "Pozycja " + kod},
                                      {"Mag", QString("1")},
                                      {"JM", QString("szt")},
                                      {"il", il},
                                      {"CN", cn},
                                      {"CB", GrossFromNet2(cn, 23)},
                                      {"NVat", nvat},
                                      {"VAT", 23.0},
                                      {"Cz", 10.0},
                                      {"Cena", cn},
                                      {"Anul", QString("N")},
                                      {"Akt", QString("N")},
                                      {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    // An offer has Ro set to O, an order Z; both get a number made of Z/ and the ID. The value is
    // stored as given and not added up from the lines, which an advance invoice depends on, as it
    // takes its percentage of this field.
    void Zams(const QString& id, const QString& ro, double wart, const QString& nb = "N") {
        ASSERT_EQ(InsertRow("zams", {{"ID", id},
                                     {"Ro", ro},
                                     {"NrR", "Z/" + id},
                                     {"Alias", QString("KLIENT")},
                                     {"Nazw", QString("Klient")},
                                     {"Nazw2", QString("sp. z o.o.")},
                                     {"Os", QString("Jan Nowak")},
                                     {"NB", nb},
                                     {"Wal", QString("PLN")},
                                     {"Kurs", 1.0},
                                     {"PrRab", 0.0},
                                     {"Wart", wart},
                                     {"Anul", QString("N")},
                                     {"Akt", QString("T")},
                                     {"Wers", 0}}),
                  1);
    }
    // A goods issue with its lines (code, quantity), stock already taken.
    void Issue(const QString& id, const QString& nrR, QList<std::pair<QString, double>> lines) {
        ASSERT_EQ(InsertRow("dok", {{"ID", id},
                                    {"Typ", QString("WZ")},
                                    {"NrR", nrR},
                                    {"Alias", QString("ODBIORCA")},
                                    {"RejOF", QString("OF/7")},
                                    {"Akt", QString("T")},
                                    {"Anul", QString("N")},
                                    {"Wers", 0}}),
                  1);
        // Numbers the lines within the issue, so the second line of WZ1 has the ID WZ1.2. The
        // tests look for these IDs in IDzr of the copied lines.
        int n = 0;
        for (const auto& [kod, il] : lines) {
            TSalesLine l;
            l.ID = id + "." + QString::number(++n);
            l.IDf = id;
            l.IDwz = id;
            l.Typ = "WZ";
            l.Kod = kod;
            l.il = il;
            l.CN = 10;
            l.CB = 12.3;
            l.Vat = 23;
            l.NVat = "23%";
            l.Poz = n;
            l.Akt = "T";
            // A plain insert moves no stock. The quantity given to Card is therefore what remains
            // after the issue, and an invoice made from it must leave that quantity alone.
            ASSERT_EQ(InsertRow("spec", SalesLineRow(l)), 1) << S(LastExecError);
        }
    }
    // A failed opening is reported here but doesn't end the calling test, so callers check the
    // number of lines before they index them. The draft belongs to the caller and holds the lines
    // and their stock until it is discarded.
    TOpenedDocument Open(TOpenRequest rq, TSalesDraft& draft) {
        TOpenedDocument o = OpenSalesDocument(rq, draft);
        EXPECT_TRUE(o.ok) << S(LastExecError);
        return o;
    }
    std::unique_ptr<TFkontrol> kontrol_;
    Tdane session_;
};

TEST_P(SalesSourcesDbTest, AnInvoiceOfAForintOrderKeepsItsRateAndUnits) {
    Card("A", 10);
    // The same rate of 1.0366 once for 100 units of the currency and once with the units left
    // NULL, which must be read as 1. The units have to travel with the rate: 10000 HUF are 103.66
    // PLN at the first and 10366 PLN at the second.
    for (const auto& [id, przel, units] :
         {std::tuple{"ZH1", QVariant(100), 100}, std::tuple{"ZH2", QVariant(), 1}}) {
        SCOPED_TRACE(id);
        Zams(id, "Z", 12300);
        ASSERT_EQ(UpdateRowById("zams", {{"Wal", QString("HUF")}, {"Kurs", 1.0366},
                                         {"przel", przel}}, id),
                  1);
        ZamsLine(QString(id) + ".1", id, 1, "A", 1, 10000);
        TOpenRequest rq;
        rq.OpenMode = "ZAMS";
        rq.DocKind = "VAT";
        rq.SourceID = id;
        // Without this the chooser could add a transport line, and the single line expected below
        // would no longer be the order's own.
        rq.chooser.transport = false;
        TSalesDraft draft;
        const TOpenedDocument o = Open(rq, draft);
        EXPECT_EQ(S(o.doc.header.Wal), "HUF");
        EXPECT_DOUBLE_EQ(o.doc.header.Kurs, 1.0366);
        EXPECT_EQ(o.doc.header.Przel, units);
        ASSERT_EQ(o.doc.lines.size(), 1);
        EXPECT_EQ(o.doc.lines[0].przel, units);
        // Gives back the unit of A and removes the draft before the second order is opened.
        ASSERT_TRUE(draft.Discard());
    }
}

// Four openings share one request and one draft: an offer, an order, two orders together and an
// advance invoice over an order. Each Discard must bring the stock back to A 10 and B 3 before the
// next one, as the quantities expected there are counted from these. Fields of the request that
// are not reset carry over to the next opening.
TEST_P(SalesSourcesDbTest, OffersAndOrdersCopyTheirLinesWithTheirChecks) {
    Card("A", 10);
    Card("B", 3);
    Card("C", 0);
    Service("TR");
    // An offer whose positions run against the order of its identifiers, one line at "7%".
    Zams("OF1", "O", 1230);
    ZamsLine("Z1", "OF1", 3, "A", 1, 100);
    ZamsLine("Z2", "OF1", 1, "B", 2, 100, "7%");
    ZamsLine("Z3", "OF1", 2, "C", 1, 100);
    ZamsLine("Z4", "OF1", 4, "GONE", 1, 5);  // its card is gone: copied, no stock
    const QString before = Snapshot("zamsy", "IDf = ?", {"OF1"});
    TOpenRequest rq;
    rq.OpenMode = "OF";
    rq.DocKind = "VAT";
    rq.SourceID = "OF1";
    rq.SourceNrR = "OF/1";
    rq.chooser.transport = true;
    // The chooser adds this service behind the copied lines. The amount is net, so 50 becomes
    // 61.50 gross at 23 %, and the offer's four lines become five.
    rq.chooser.transportCode = "TR";
    rq.chooser.transportAmount = 50;
    TSalesDraft draft;
    TOpenedDocument o = Open(rq, draft);
    EXPECT_EQ(TestUi().notices,
              QStringList{"UWAGA wykryto stawkę 22% lub 7% w pozycji oferty \n\nPozycja B"});
    ASSERT_EQ(o.doc.lines.size(), 5);
    EXPECT_EQ(S(o.doc.lines[3].Kod), "GONE");
    EXPECT_EQ(S(o.doc.lines[3].KA), "0");
    // Only the list in memory gets shorter, to keep the checks below simple. The draft's row stays
    // in the table, so five rows are still counted there.
    o.doc.lines.removeAt(3);
    EXPECT_EQ(S(o.doc.lines[0].Kod), "B");
    EXPECT_EQ(S(o.doc.lines[1].Kod), "C");
    EXPECT_EQ(S(o.doc.lines[2].Kod), "A");
    EXPECT_EQ(S(o.doc.lines[0].NVat), "7%");
    EXPECT_EQ(S(o.doc.lines[2].Kat), "K-A");  // from the goods card
    // The card's cost, not the 10 that the offer's line carries.
    EXPECT_DOUBLE_EQ(o.doc.lines[2].Cz, 50);
    EXPECT_EQ(S(o.doc.lines[3].Kod), "TR");  // the transport service at the net amount
    EXPECT_DOUBLE_EQ(o.doc.lines[3].CN, 50);
    EXPECT_DOUBLE_EQ(o.doc.lines[3].CB, 61.5);
    EXPECT_TRUE(o.doc.header.ID.startsWith("OF"));
    EXPECT_EQ(S(o.doc.header.RejOF), "OF/1");
    EXPECT_EQ(S(o.doc.header.Nazw), "Klient sp. z o.o.");
    EXPECT_EQ(Stan("A"), 9);
    // Two of the three are taken by the offer's line. The notice about its rate is only a warning
    // and doesn't keep the line out.
    EXPECT_EQ(Stan("B"), 1);
    // Akt set to $ marks the rows of a document that is still a draft. The line without a card and
    // the transport service are written like the others.
    EXPECT_EQ(Count("spec", "IDf = ? AND Akt = ?", {o.doc.header.ID, "$"}), 5);
    EXPECT_EQ(S(Snapshot("zamsy", "IDf = ?", {"OF1"})), S(before));
    ASSERT_TRUE(draft.Discard());
    EXPECT_EQ(Stan("A"), 10);
    EXPECT_EQ(Stan("B"), 3);

    // An order: lines by identifier, short stock cut to what there is, none left drops the
    // line, a price below the minimum margin drops it too.
    ASSERT_TRUE(session_.SaveSetting("UJ", "T"));
    // The shortage and margin rules are switched on only now: the offer above was meant to take C
    // with no stock at all, which UJ would have prevented.
    ASSERT_TRUE(session_.SaveSetting("MINMA", "", "0", "10", true));
    // Reads the settings again so that the two just saved are in force for the next opening.
    ASSERT_TRUE(session_.LoadSettings());
    // With a cost of 100 and a margin of 10 % the lowest price is 110, so the order's 109.99 for D
    // misses it by one grosz.
    Card("D", 10, 100);
    Zams("ZS1", "Z", 1230);
    // The positions run against the identifiers here too, but an order is read by identifier: B,
    // C, D, A. Of B 3 of the 5 ordered are left, C has no stock and D is below the margin, which
    // leaves B and A and three notices in that order.
    ZamsLine("Y1", "ZS1", 4, "B", 5, 100);
    ZamsLine("Y2", "ZS1", 3, "C", 1, 100);
    ZamsLine("Y3", "ZS1", 2, "D", 1, 109.99);
    ZamsLine("Y4", "ZS1", 1, "A", 1, 100);
    TestUi().notices.clear();
    rq.OpenMode = "ZAMS";
    rq.SourceID = "ZS1";
    rq.chooser.transport = false;
    o = Open(rq, draft);
    ASSERT_EQ(o.doc.lines.size(), 2);
    EXPECT_EQ(S(o.doc.lines[0].Kod), "B");
    EXPECT_DOUBLE_EQ(o.doc.lines[0].il, 3);
    // The kept lines are numbered afresh from 1, so dropped lines leave no gaps; in the order
    // these two had the positions 4 and 1.
    EXPECT_EQ(o.doc.lines[0].Poz, 1);
    EXPECT_EQ(S(o.doc.lines[1].Kod), "A");
    EXPECT_EQ(o.doc.lines[1].Poz, 2);
    ASSERT_EQ(TestUi().notices.size(), 3);
    EXPECT_TRUE(TestUi().notices[0].startsWith("Brak takiej ilości towaru na magazynie B\n"));
    EXPECT_TRUE(TestUi().notices[0].endsWith("Dostępne jest tylko " + FormatQuantity(3) +
                                             "  zamówiono " + FormatQuantity(5)));
    EXPECT_EQ(S(TestUi().notices[2]),
              "Nie można sprzedać poniżej marży minimalnej\n\nW pozycji Pozycja D nie zostanie "
              "dodana ");
    EXPECT_EQ(S(o.doc.header.RejZS), "Z/ZS1");
    EXPECT_TRUE(o.doc.header.ID.startsWith("ZS"));
    EXPECT_EQ(Stan("B"), 0);
    ASSERT_TRUE(draft.Discard());
    EXPECT_EQ(Stan("B"), 3);

    // Several orders chosen together: the lines of each in the chosen order, the header and
    // its order number from the first.
    Zams("ZS2", "Z", 200);
    // The same goods on two lines of one order stay two lines; several orders opened together are
    // not merged by code.
    ZamsLine("Y5", "ZS2", 1, "A", 2, 100);
    ZamsLine("Y6", "ZS2", 2, "A", 1, 100);
    ZamsLine("Y7", "ZS2", 3, "A", 1, 100);
    ASSERT_EQ(UpdateRows("zamsy", {{"Anul", QString("T")}}, "ID = 'Y7'"), 1);  // cancelled
    TestUi().notices.clear();
    rq.SourceIDList = "<ID>ZS1</ID><ID>ZS2</ID>";
    // The request still names ZS1 in SourceID, but the filled list decides. ZS1 again gives B and
    // A, then ZS2 adds its two lines that are not cancelled.
    o = Open(rq, draft);
    ASSERT_EQ(o.doc.lines.size(), 4);
    EXPECT_EQ(S(o.doc.lines[2].Kod), "A");
    EXPECT_DOUBLE_EQ(o.doc.lines[2].il, 2);
    EXPECT_EQ(o.doc.lines[2].Poz, 3);
    EXPECT_EQ(S(o.doc.lines[3].Kod), "A");
    EXPECT_DOUBLE_EQ(o.doc.lines[3].il, 1);
    EXPECT_EQ(S(o.doc.header.RejZS), "Z/ZS1");
    // 10 less 1 from the first order and 2 + 1 from the second.
    EXPECT_EQ(Stan("A"), 6);
    ASSERT_TRUE(draft.Discard());
    EXPECT_EQ(Stan("A"), 10);
    // Back to the single order for the advance invoice; a list left filled would still name both.
    rq.SourceIDList.clear();

    // An advance invoice over the order: one line, gross, cash, no stock.
    rq.DocKind = "VZA";
    // 30 % of the order's value of 1230 is 369.00 gross, and 369 / 1.23 is 300.00 net. The order
    // itself is on net prices, yet the advance invoice comes out on gross ones.
    rq.AdvancePercent = 30;
    o = Open(rq, draft);
    ASSERT_EQ(o.doc.lines.size(), 1);
    EXPECT_EQ(S(o.doc.lines[0].Nazw), S("Zaliczka " + FormatAmount(30) + "% (dotyczy zam Z/ZS1)"));
    EXPECT_DOUBLE_EQ(o.doc.lines[0].CB, 369);
    EXPECT_DOUBLE_EQ(o.doc.lines[0].CN, 300);
    EXPECT_EQ(S(o.doc.header.NB), "B");
    EXPECT_EQ(S(o.doc.header.Fp.toLower()), "gotówka");
    ASSERT_TRUE(draft.Discard());
}

// An invoice opened from an order and from a goods issue (its lines merged or not), three lines
// each, with the read of the source's lines failing at every step of their rows: the opening
// fails and leaves no draft and the stock as it was, or opens every line, never the lines read
// before the failure as the whole source.
TEST_P(SalesSourcesDbTest, AnOpeningWhoseReadOfTheSourceLinesFailsPastTheFirstOpensNothing) {
    // The interruption works by stepping through an SQLite read, so the other engines skip the
    // test.
    if (DM1->Dialect() != SqlDialect::SQLite) GTEST_SKIP() << "the reads are interrupted by SQLite";
    for (const char* kod : {"A", "B", "C"}) Card(kod, 10);
    Zams("ZS1", "Z", 300);
    ZamsLine("Y1", "ZS1", 1, "A", 1, 100);
    ZamsLine("Y2", "ZS1", 2, "B", 1, 100);
    ZamsLine("Y3", "ZS1", 3, "C", 1, 100);
    Issue("WZ1", "WZ/1", {{"A", 1}, {"B", 1}, {"C", 1}});
    const struct {
        const char* source;
        const char* mode;
        bool merge;
        // A piece of the SQL text that picks the read to interrupt. It must match the statement
        // the opening sends: if that query is reworded, nothing is hit, the loop ends after one
        // round and the check on the number of steps below fails, which is the sign to update this
        // text.
        const char* target;
        double taken;  // the units the opened lines take from stock
    } sources[] = {{"order", "ZAMS", false, "SELECT * FROM firmazamsy WHERE IDf", 3},
                   {"goods issue", "WZ", false, "UNION ALL", 0},
                   {"goods issue merged", "WZ", true, "SELECT * FROM firmaspec WHERE IDwz =", 0}};
    for (const auto& src : sources) {
        TOpenRequest rq;
        rq.OpenMode = src.mode;
        rq.DocKind = "VAT";
        rq.ChosenPriceBasis = "N";
        if (src.merge || QString(src.mode) == "WZ") {
            rq.SourceIDList = "<ID>WZ1</ID>";
            rq.MergeLines = src.merge;
        } else {
            rq.SourceID = "ZS1";
        }
        // The stock before any opening, to which each round has to return whichever way it ends.
        const double stock = Stan("A") + Stan("B") + Stan("C");
        int n = 1;
        // Each round interrupts the read one step later, until a round finishes without being hit,
        // which means the read has been covered to its end. The limit of 3000 only keeps the test
        // from running on if that round never comes.
        for (bool reachedEnd = false; !reachedEnd && n < 3000; ++n) {
            SCOPED_TRACE(std::string(src.source) + ", step " + std::to_string(n));
            TestUi().Reset();
            TSalesDraft draft;
            TOpenedDocument o;
            {
                // The inner block ends the interruption before the checks run their own queries.
                // Whether it was hit must be asked while it still exists.
                test::TReadInterruption interruption(src.target, n);
                o = OpenSalesDocument(rq, draft);
                reachedEnd = !interruption.Hit();
            }
            // Both outcomes are allowed, but nothing between them: a document with one or two
            // lines would pass for the whole source.
            if (o.ok) {
                EXPECT_EQ(o.doc.lines.size(), 3);
                EXPECT_DOUBLE_EQ(Stan("A") + Stan("B") + Stan("C"), stock - src.taken);
                ASSERT_TRUE(draft.Discard()) << S(LastExecError);
            } else {
                // After a failure the draft is not discarded by the test, so the opening itself
                // must have removed the lines it had already written.
                EXPECT_EQ(Count("spec", "Akt = ?", {"$"}), 0);
            }
            // Holds for both branches: after a success the Discard has given the units back, after
            // a failure the opening has.
            EXPECT_DOUBLE_EQ(Stan("A") + Stan("B") + Stan("C"), stock);
        }
        EXPECT_GT(n, 20) << src.source << ": the lines' read is interrupted past its first rows";
    }
}

// Invoices made from goods issues that already took their stock. The copied lines must not take it
// again, and neither the opening nor the discarding may touch the rows of the issues. Merged and
// separate lines are both tried, then a service order and a transport order, which use the same
// list of sources.
TEST_P(SalesSourcesDbTest, GoodsIssuesAreCopiedNeverChanged) {
    Card("A", 5);
    Card("B", 5);
    Issue("WZ1", "WZ/1", {{"A", 3}, {"B", 1}});
    Issue("WZ2", "WZ/2", {{"A", 2}});
    // The draft's lines are in the same table while the document is open. An unchanged snapshot at
    // that point therefore also shows that the copies don't carry the IDwz of the issue they came
    // from.
    const QString before = Snapshot("spec", "IDwz IN (?, ?)", {"WZ1", "WZ2"});
    TOpenRequest rq;
    rq.OpenMode = "WZ";
    rq.DocKind = "VAT";
    rq.SourceIDList = "<ID>WZ1</ID><ID>WZ2</ID>";
    rq.ChosenPriceBasis = "N";
    for (bool merge : {true, false}) {
        rq.MergeLines = merge;
        TSalesDraft draft;
        const TOpenedDocument o = Open(rq, draft);
        // The numbers stand in reverse order of choosing, each followed by a blank, the last one
        // too.
        EXPECT_EQ(S(o.doc.header.Notk), "WZ/2 WZ/1 ");
        EXPECT_EQ(S(o.doc.header.RejOF), "OF/7");
        EXPECT_EQ(o.flags.sourceMarker, QChar('W'));
        // What each issue was invoiced by when read: the save refuses one invoiced since.
        EXPECT_EQ(o.seenSourceInvoices, (QHash<QString, QString>{{"WZ1", ""}, {"WZ2", ""}}));
        if (merge) {
            ASSERT_EQ(o.doc.lines.size(), 2);
            EXPECT_EQ(S(o.doc.lines[0].Kod), "A");
            EXPECT_DOUBLE_EQ(o.doc.lines[0].il, 5);
            // Two lines are shown, A with 3 + 2 = 5 and B with 1, but the three source lines
            // behind them are kept, so it isn't lost which lines of the issues the invoice covers.
            EXPECT_EQ(o.mergedSourceLines.size(), 3);
        } else {
            ASSERT_EQ(o.doc.lines.size(), 3);
            EXPECT_EQ(S(o.doc.lines[0].IDzr), "WZ1.1");
            EXPECT_EQ(S(o.doc.lines[2].IDzr), "WZ2.1");
            // The link to the source line has to be in the stored row as well, not just in the
            // document in memory.
            EXPECT_EQ(Count("spec", "IDzr = ? AND IDf = ?", {"WZ1.2", o.doc.header.ID}), 1);
        }
        // The goods left with the issues: nothing is taken again, the issues are untouched.
        EXPECT_EQ(Stan("A"), 5);
        EXPECT_EQ(S(Snapshot("spec", "IDwz IN (?, ?)", {"WZ1", "WZ2"})), S(before));
        ASSERT_TRUE(draft.Discard());
        EXPECT_EQ(Stan("A"), 5);
        EXPECT_EQ(S(Snapshot("spec", "IDwz IN (?, ?)", {"WZ1", "WZ2"})), S(before));
        EXPECT_EQ(Count("spec", "Akt = ?", {"$"}), 0);
    }
    // A service order issued without its parts.
    rq.SourceIDList = "<ID>WZ1</ID>";
    rq.MergeLines = false;
    rq.FromServiceOrder = "T";
    // This value leaves the lines out altogether, so the invoice opens empty, and the text given
    // below follows the issue's number in the note.
    rq.ServiceOrderNoSpec = "bs";
    rq.ServiceOrderText = "naprawa";
    TSalesDraft draft;
    TOpenedDocument o = Open(rq, draft);
    EXPECT_TRUE(o.doc.lines.isEmpty());
    EXPECT_EQ(S(o.doc.header.Notk), "WZ/1  naprawa");
    ASSERT_TRUE(draft.Discard());

    // A transport order: one service line from its parameters.
    ASSERT_EQ(UpdateRowById("dok", {{"RejPAR", QString("ZS/5")}}, "WZ2"), 1);
    // Starts from an empty request, since the service order's fields set above would otherwise
    // apply to the transport order too.
    rq = {};
    rq.OpenMode = "ZLT";
    rq.DocKind = "EXP";
    rq.SourceIDList = "<ID>WZ2</ID>";
    rq.ChosenPriceBasis = "N";
    // The field that held a short mark for the service order now carries tagged parameters. POZ
    // becomes the line's name, WA its net value of 1000, and SV the rate that makes it 1230 gross.
    // WAL and KU become the header's currency and rate, the decimal comma read as 4.3215, and NBP
    // goes to RejVKO.
    rq.ServiceOrderNoSpec =
        "<POZ>Transport Berlin</POZ><KU>4,3215</KU><DKU>20240301</DKU><WAL>EUR</WAL>"
        "<NBP>42/A/NBP/2024</NBP><PKW>49.41</PKW><SV>23%</SV><WA>1000</WA>";
    o = Open(rq, draft);
    ASSERT_EQ(o.doc.lines.size(), 1);
    EXPECT_EQ(S(o.doc.lines[0].Nazw), "Transport Berlin");
    EXPECT_DOUBLE_EQ(o.doc.lines[0].Cena, 1000);
    EXPECT_DOUBLE_EQ(o.doc.lines[0].CB, 1230);
    EXPECT_EQ(S(o.doc.header.Notk), "Zamówienie ZS/5");
    EXPECT_EQ(S(o.doc.header.Wal), "EUR");
    EXPECT_DOUBLE_EQ(o.doc.header.Kurs, 4.3215);
    EXPECT_EQ(S(o.doc.header.RejVKO), "42/A/NBP/2024");
    EXPECT_TRUE(o.flags.wdt);
    EXPECT_TRUE(o.doc.header.ID.startsWith("ZTR"));
    ASSERT_TRUE(draft.Discard());
}

// Two sources that don't give a plain copy: advances, which become negative lines on the final
// invoice, and purchase lines passed on to a buyer at a new price.
TEST_P(SalesSourcesDbTest, AFinalInvoiceDeductsItsAdvancesAndAPurchaseIsPassedOn) {
    TSalesHeader a;
    a.ID = "ZAL1";
    a.Typ = "VZA";
    a.NrR = "FZA/1/2024";
    a.Dwy = "20240301";
    // The advance gets no lines in the table, so its rates have to come from these header amounts.
    a.N2 = 1000;
    a.V2 = 230;
    a.Wart = 1230;
    a.WWart = 615;
    ASSERT_TRUE(WriteDraftHeader("faktury", a, true, true));
    ASSERT_EQ(UpdateRowById("faktury", {{"Akt", QString("T")}, {"Anul", QString("N")}}, "ZAL1"), 1);
    // Half of 1230 is marked as settled directly in the row, which leaves 615 for this invoice to
    // deduct.
    ASSERT_EQ(UpdateRowById("faktury", {{"WWart", 615.0}}, "ZAL1"), 1);
    TOpenRequest rq;
    rq.OpenMode = "NK";
    rq.DocKind = "VKO";
    // The second ID has no document behind it. It is passed over without a line, and the opening
    // still succeeds.
    rq.SourceIDList = "<ID>ZAL1</ID><ID>NONE</ID>";
    rq.ChosenPriceBasis = "N";
    rq.FinalInvoiceVariant = "K";
    TSalesDraft draft;
    TOpenedDocument o = Open(rq, draft);
    ASSERT_EQ(o.doc.lines.size(), 1);
    // The deduction is carried by the quantity of -1, while the prices stay positive: 615.00 gross
    // left to settle and 615 / 1.23 = 500.00 net.
    EXPECT_DOUBLE_EQ(o.doc.lines[0].il, -1);
    EXPECT_DOUBLE_EQ(o.doc.lines[0].CN, 500);
    EXPECT_DOUBLE_EQ(o.doc.lines[0].CB, 615);
    EXPECT_EQ(S(o.doc.lines[0].Kod), "FZA/1/2024");
    // Only the beginning is compared; more text follows in the name after the line break.
    EXPECT_TRUE(o.doc.lines[0].Nazw.startsWith("Rozliczenie faktury zaliczkowej nr FZA/1/2024\r"));
    EXPECT_EQ(S(o.doc.header.Notk), "FZA/1/2024");
    ASSERT_TRUE(draft.Discard());

    // Re-invoicing: a purchase line of 2 × 100.00 passed on at 120.00 net; a vanished one named.
    Card("A", 10);
    TSalesLine p;
    p.ID = "PZ.1";
    p.IDf = "ZAK1";
    p.Typ = "PZ";
    p.Kod = "A";
    p.il = 2;
    // Twice the card's default cost of 50, so the check below can tell that the invoice keeps the
    // purchase's own cost.
    p.Cz = 100;
    p.Vat = 23;
    p.NVat = "23%";
    p.PrRab = 5;
    p.Akt = "T";
    ASSERT_EQ(InsertRow("spec", SalesLineRow(p)), 1);
    rq = {};
    rq.OpenMode = "REFA";
    rq.DocKind = "VAT";
    rq.rebill.alias = "ODBIORCA";
    // Each entry is the ID of a purchase line and the net price to pass it on at. The second ID
    // doesn't exist, which gives a notice but doesn't stop the other line.
    rq.rebill.lines = {{"PZ.1", 120}, {"PZ.GONE", 10}};
    TestUi().notices.clear();
    o = Open(rq, draft);
    EXPECT_EQ(TestUi().notices, QStringList{"Nie znaleziono pozycji zakupu"});
    ASSERT_EQ(o.doc.lines.size(), 1);
    EXPECT_DOUBLE_EQ(o.doc.lines[0].il, 2);
    EXPECT_DOUBLE_EQ(o.doc.lines[0].CN, 120);
    // 120 net at 23 %. The discount of 5 % is copied to the line, but the new price is not lowered
    // by it.
    EXPECT_DOUBLE_EQ(o.doc.lines[0].CB, 147.6);
    EXPECT_DOUBLE_EQ(o.doc.lines[0].Cz, 100);
    EXPECT_DOUBLE_EQ(o.doc.lines[0].PrRab, 5);
    EXPECT_EQ(S(o.doc.header.Wal), "PLN");
    EXPECT_EQ(S(o.doc.header.Alias), "ODBIORCA");
    EXPECT_EQ(Stan("A"), 8);  // passed on like a line added by hand
    ASSERT_TRUE(draft.Discard());
    EXPECT_EQ(Stan("A"), 10);
}

// A saved document is changed through a draft that is then abandoned, and an unrelated opening has
// to put it back. The snapshots and stock taken before the edit are the measure: header, lines and
// stock must all return, which only works because opening for change writes the original to the
// journal table dokedyc first.
TEST_P(SalesSourcesDbTest, AnEditThatNeverClosedIsUndoneAtTheNextOpening) {
    Card("A", 10);
    Card("B", 10);
    const QDate d = QDate::currentDate();
    TSalesHeader h;
    h.ID = "DOC";
    h.Typ = "VAT";
    h.Rej = "FV";
    h.Nr = 3;
    h.Rok = d.toString("yyyy");
    h.Mc = d.toString("MM");
    h.NrR = "FV/3";
    h.Dwy = h.Dsp = DateToStoredText(d);
    h.Notk = "oryginał";
    ASSERT_TRUE(WriteDraftHeader("faktury", h, true, true));
    ASSERT_EQ(UpdateRowById("faktury", {{"Akt", QString("T")}, {"Anul", QString("N")}}, "DOC"), 1);
    {
        // The document's lines are added through a draft so that their stock is really posted: A
        // goes from 10 to 8 and B from 10 to 9.
        TSalesDraft setup;
        setup.Begin("DOC", "VAT", true);
        TSalesLine a, b;
        a.Kod = "A";
        a.il = 2;
        b.Kod = "B";
        b.il = 1;
        ASSERT_TRUE(setup.AddLine(a));
        ASSERT_TRUE(setup.AddLine(b));
        // Takes the draft mark off the lines, as they belong to a saved document. The 1 returned
        // means success and not a count of rows, as two lines are changed here.
        ASSERT_EQ(UpdateRows("spec", {{"Akt", QString("N")}}, "IDf = ?", {"DOC"}), 1);
    }
    // Taken after the lines have lost their draft mark, as this is the state the recovery has to
    // return to.
    const QString header = Snapshot("faktury", "ID = ?", {"DOC"});
    const QString lines = Snapshot("spec", "IDf = ?", {"DOC"});
    ASSERT_EQ(Stan("A"), 8);
    ASSERT_EQ(Stan("B"), 9);
    {
        // The editor opens the document, changes, deletes and adds lines, rewrites the header,
        // and the program ends without closing it.
        auto crashed = std::make_unique<TSalesDraft>();
        TOpenRequest rq;
        rq.OpenMode = "E";
        rq.DocKind = "VAT";
        rq.DocID = "DOC";
        const TOpenedDocument o = Open(rq, *crashed);
        ASSERT_EQ(o.doc.lines.size(), 2);
        TSalesLine changed = o.doc.lines[0];
        changed.il = 5;
        ASSERT_TRUE(crashed->ChangeLine(changed));
        // Together with the change above and the addition below this covers the three ways a line
        // can differ from the original, each of which needs its own step to undo.
        ASSERT_TRUE(crashed->DeleteLine(o.doc.lines[1].ID));
        TSalesLine added;
        added.Kod = "B";
        added.il = 4;
        ASSERT_TRUE(crashed->AddLine(added));
        TSalesDocument now = o.doc;
        now.header.Notk = "zmieniony";
        ASSERT_TRUE(WriteDocumentDraft(now, "E"));
        // A had 8 and its line grew from 2 to 5, which leaves 5. B had 9, got 1 back from the
        // deleted line and gave 4 to the new one, which leaves 6.
        ASSERT_EQ(Stan("A"), 5);
        ASSERT_EQ(Stan("B"), 6);
        // Gives up ownership so that the draft's destructor doesn't run, just as in a program that
        // was killed. The object is leaked on purpose.
        crashed.release();  // never discarded, never finished
    }
    TOpenRequest rq;
    rq.OpenMode = "N";
    rq.DocKind = "PRO";  // any kind, any mode
    TSalesDraft next;
    const TOpenedDocument o = Open(rq, next);
    // Counts documents, not lines: one was left open.
    EXPECT_EQ(o.editsRestored, 1);
    EXPECT_EQ(S(Snapshot("faktury", "ID = ?", {"DOC"})), S(header));
    EXPECT_EQ(S(Snapshot("spec", "IDf = ?", {"DOC"})), S(lines));
    // The 5 units of the abandoned edit are given back and the original 2 taken again: 5 + 5 - 2 =
    // 8.
    EXPECT_EQ(Stan("A"), 8);
    EXPECT_EQ(Stan("B"), 9);
    // The journal must go once it has been used, or a later opening would find it and undo the
    // document again, over changes saved since.
    EXPECT_EQ(Count("dokedyc", "IDd = ?", {"DOC"}), 0);
    ASSERT_TRUE(next.Discard());

    // A session closed normally leaves no journal: cancelling undoes it, a save forgets it.
    TSalesDraft e;
    rq.OpenMode = "E";
    rq.DocKind = "VAT";
    rq.DocID = "DOC";
    Open(rq, e);
    // The journal exists from the moment the document is opened, before anything is changed.
    EXPECT_GT(Count("dokedyc", "IDd = ?", {"DOC"}), 0);
    e.Finish();
    EXPECT_EQ(Count("dokedyc", "IDd = ?", {"DOC"}), 0);
}

// A line and its stock movement stand or fall together: AddLine and ChangeLine either do both or
// refuse and leave the table and the stock as they were. LastPosting tells a line that moved stock
// from one that had none to move, as both return true.
TEST_P(SalesSourcesDbTest, ALinePostsItsStockOrIsNotWritten) {
    Card("A", 10);
    TSalesHeader h;
    h.ID = "NEW";
    h.Typ = "VAT";
    ASSERT_TRUE(WriteDraftHeader("faktury", h, true, true));
    TSalesDraft d;
    d.Begin("NEW", "VAT", false);
    TSalesLine a;
    a.Kod = "A";
    a.il = 3;
    // AddLine also fills in the ID of the line it is given; the copy changed further down and the
    // count by ID rely on that.
    ASSERT_TRUE(d.AddLine(a));
    EXPECT_EQ(d.LastPosting(), PostingOutcome::Posted);
    EXPECT_EQ(Stan("A"), 7);
    // Goods whose card is gone: refused with the card's text, no line.
    TSalesLine gone;
    gone.Kod = "NIEMA";
    gone.il = 1;
    EXPECT_FALSE(d.AddLine(gone));
    EXPECT_TRUE(LastExecError.startsWith("Nie znaleziono w Kartotece pozycji o kodzie NIEMA"))
        << S(LastExecError);
    EXPECT_EQ(Count("spec", "Kod = ?", {"NIEMA"}), 0);
    // A service of that code moves nothing and is written.
    gone.TU = "U";
    EXPECT_TRUE(d.AddLine(gone));
    // The line is written, so the result of AddLine alone doesn't show that no stock was taken.
    EXPECT_NE(d.LastPosting(), PostingOutcome::Posted);
    // A change to a code without a card is refused as well and leaves the line as it was.
    TSalesLine changed = a;
    changed.Kod = "NIEMA";
    EXPECT_FALSE(d.ChangeLine(changed));
    EXPECT_EQ(Count("spec", "ID = ? AND Kod = ?", {a.ID, "A"}), 1);
    // Had the old quantity been given back before the new code was refused, the stock would read
    // 10 here.
    EXPECT_EQ(Stan("A"), 7);
    ASSERT_TRUE(d.Discard());
    EXPECT_EQ(Stan("A"), 10);
}

// FindEntryGoods tries its matches from the narrowest to the widest. By code it takes the exact
// code, then the exact bar code, then a bar code that begins with the text; by name it takes a
// beginning first and then the text anywhere.
TEST_P(SalesSourcesDbTest, QuickEntryFindsByCodeBarCodeAndName) {
    Card("A100", 10);
    Card("A1", 10);
    // The Polish letters matter: SQLite's built-in case folding covers ASCII only, so finding this
    // name by żółw in small letters needs more than the engine's own comparison.
    ASSERT_EQ(UpdateRowById("towary", {{"KK", QString("5901234123457")}, {"Nazw", QString("Żółw zielony")}},
                            "T.A100"),
              1);
    // The percent sign in the bar code and the name is ordinary text. If a typed 590% were passed
    // on as a pattern, it would match the bar code of A100 as well.
    ASSERT_EQ(UpdateRowById("towary", {{"KK", QString("590%")}, {"Nazw", QString("Młotek 50%")}},
                            "T.A1"),
              1);
    struct Case {
        const char* by;
        const char* text;
        const char* code;  // "" nothing found
    } cases[] = {
        {"k", "A1", "A1"},                 // the exact code before a longer one
        {"k", "5901234123457", "A100"},    // the exact bar code
        {"k", "59012341", "A100"},         // a bar code beginning with the text
        {"k", "590%", "A1"},               // typed wildcards are literal
        {"k", "1234", ""},                 // never a bar code containing the text
        {"n", "żółw", "A100"},             // a name beginning with it, any letter case
        {"n", "zielony", "A100"},          // a name containing it when none begins with it
        {"n", "50%", "A1"},
        {"n", "nic", ""},
        {"k", "", ""},
    };
    for (const Case& c : cases) {
        TEntryGoods g;
        // Starts as true so that the check proves the look-up sets it to false, also when nothing
        // is found. That is how a caller tells goods that don't exist from a query that failed.
        bool failed = true;
        const bool found = FindEntryGoods(c.by, c.text, QString(), g, &failed);
        EXPECT_FALSE(failed) << c.text << S(LastExecError);
        EXPECT_EQ(found, *c.code != 0) << c.by << " " << c.text;
        if (found) EXPECT_EQ(S(g.Kod), c.code) << c.text;
    }
    // The warehouse filter.
    TEntryGoods g;
    // The cards are in warehouse 1, so asking for 2 must find nothing, while the empty warehouse
    // passed in the loop above searches without a filter.
    EXPECT_FALSE(FindEntryGoods("k", "A1", "2", g));
    EXPECT_TRUE(FindEntryGoods("k", "A1", "1", g));
    EXPECT_DOUBLE_EQ(g.STAN, 10);
    EXPECT_DOUBLE_EQ(g.Cz, 50);
}

// Every column of the card the entry takes reaches its own field, the numbers rounded as the
// entry shows them: read by the look-up, and from a row of the card's columns in another order (as
// the quick sale reads it), the same goods.
TEST_P(SalesSourcesDbTest, QuickEntryTakesEveryColumnOfTheCard) {
    // The neighbouring prices all differ, so two columns read into each other's fields would show.
    // Several numbers have more decimals than the entry keeps: Cz 12.3456 becomes 12.35, STAN
    // 7.12345 becomes 7.123 and Waga 1.23456 becomes 1.235.
    const QList<std::pair<QString, QVariant>> card = {
        {"ID", QString("T.Z9")},       {"Kod", QString("Z9")},     {"Nazw", QString("Zegar")},
        {"JM", QString("kpl")},        {"NVat", QString("8%")},    {"TU", QString("T")},
        {"Pkw", QString("26.52.1")},   {"Kat", QString("KAT-9")},  {"Gr", QString("ZEG")},
        {"lokm", QString("R2-P3")},    {"Mag", QString("1")},      {"Vat", 8.0},
        {"Cz", 12.3456},               {"CzB", 13.3333},           {"STAN", 7.12345},
        {"Waga", 1.23456},             {"WagaB", 1.5},             {"CN1", 20.01},
        {"CN2", 19.02},                {"CN3", 18.03},             {"CN4", 17.04},
        {"CB1", 21.61},                {"CB2", 20.54},             {"CB3", 19.47},
        {"CB4", 18.4},                 {"OstR", QString("20261130")},
        {"Akt", QString("N")},         {"Anul", QString("N")},     {"Wers", 0}};
    ASSERT_EQ(InsertRow("towary", card), 1) << S(LastExecError);
    // Shared by both ways of reading the card, so that the quick sale and the look-up are held to
    // the same result.
    auto expectCard = [](const TEntryGoods& g) {
        const QStringList texts = {g.Kod, g.Nazw, g.JM, g.NVat, g.TU, g.Pkw, g.Kat,
                                   g.Gr,  g.Lokm, g.Mag, g.CardID, g.OstR};
        EXPECT_EQ(texts, QStringList({"Z9", "Zegar", "kpl", "8%", "T", "26.52.1", "KAT-9", "ZEG",
                                      "R2-P3", "1", "T.Z9", "20261130"}));
        const QList<double> numbers = {g.Vat,   g.Cz,    g.CzB,   g.STAN,  g.Waga,  g.WagaB,
                                       g.CN[0], g.CN[1], g.CN[2], g.CN[3], g.CB[0], g.CB[1],
                                       g.CB[2], g.CB[3]};
        const QList<double> stored = {8, 12.35, 13.33, 7.123, 1.235, 1.5,   20.01,
                                      19.02, 18.03, 17.04, 21.61, 20.54, 19.47, 18.4};
        ASSERT_EQ(numbers.size(), stored.size());
        // The tolerance only absorbs binary fractions. It is far below the last decimal kept, so a
        // value left unrounded fails.
        for (int i = 0; i < numbers.size(); ++i) EXPECT_NEAR(numbers[i], stored[i], 1e-9) << i;
    };
    TEntryGoods g;
    ASSERT_TRUE(FindEntryGoods("k", "Z9", "1", g));
    expectCard(g);
    TDataSet ds;
    // The columns are listed in an unusual order on purpose: EntryGoodsFromRow has to find them by
    // name, and code that went by position would mix up the fields.
    ASSERT_TRUE(OpenQuery(ds, "SELECT OstR, CB4, CB3, CB2, CB1, CN4, CN3, CN2, CN1, ID, WagaB, Waga, "
                              "STAN, CzB, Cz, Vat, Mag, lokm, Gr, Kat, Pkw, TU, NVat, JM, Nazw, Kod "
                              "FROM " + Tab("towary") + " WHERE ID = ?",
                          {QString("T.Z9")}));
    ASSERT_FALSE(ds.Eof());
    expectCard(EntryGoodsFromRow(ds));
}

// The history is read in pages that continue after the last row of the page before. The documents
// are made so that the totals can be counted by hand, and each has its own date, which leaves one
// possible order.
TEST_P(SalesSourcesDbTest, TheBuyersHistoryIsReadAPageAtATime) {
    ASSERT_EQ(InsertRow("klienci", {{"ID", QString("K1")},
                                    {"Alias", QString("KOWAL")},
                                    {"NIP", QString("5260001122")},
                                    {"Nazw", QString("Kowal")},
                                    {"akt", QString("T")},
                                    {"anul", QString("N")},
                                    {"wers", 0}}),
              1);
    TClientRecord c;
    EXPECT_TRUE(FindBuyer("N", "5260001122", c));
    EXPECT_EQ(S(c.ID), "K1");
    EXPECT_TRUE(FindBuyer("A", "KOWAL", c));
    EXPECT_FALSE(FindBuyer("A", "NOWAK", c));
    const QDate today = QDate::currentDate();
    // The number i is also the age in days: the document is issued i days ago and due dueInDays
    // after that. A larger number is therefore an older document, and the expected order follows
    // from the numbers.
    auto doc = [&](int i, const char* typ, double wart, double zap, int dueInDays) {
        ASSERT_EQ(InsertRow("faktury",
                            {{"ID", QString("H%1").arg(i, 3, 10, QChar('0'))},
                             {"Typ", QString(typ)},
                             {"IDk", QString("K1")},
                             {"NrR", QString("FV/%1").arg(i)},
                             {"Dwy", DateToStoredText(today.addDays(-i))},
                             {"Tpl", DateToStoredText(today.addDays(-i + dueInDays))},
                             {"Wart", wart},
                             {"Zap", zap},
                             {"Akt", QString("T")},
                             {"Anul", QString("N")},
                             {"Wers", 0}}),
                  1);
    };
    // The 13 odd ones are paid in full and the 12 even ones owe 60 each. Due 30 days after issue,
    // even the oldest, number 25, still has 5 days left, so none of these is overdue.
    for (int i = 1; i <= 25; ++i) doc(i, "VAT", 100, i % 2 ? 100 : 40, 30);
    doc(40, "VAT", 100, 0, 0);    // due 40 days ago: overdue
    doc(41, "PRO", 999, 0, 0);    // not history
    doc(42, "VZA", 10, 10, 100);  // an advance invoice without its final one
    THistoryPage page;
    // Without a last row the reading starts at the newest document.
    ASSERT_TRUE(LoadBuyerHistoryPage("faktury", "K1", false, 10, nullptr, page));
    ASSERT_EQ(page.rows.size(), 10);
    EXPECT_TRUE(page.more);
    EXPECT_EQ(S(page.rows[0].NrR), "FV/1");  // newest first
    QStringList all;
    for (const THistoryRow& r : page.rows) all << r.NrR;
    while (page.more) {
        // A copy, because the call below refills the same page that this row comes from; a
        // reference into it would change or vanish while it is still needed as the starting point.
        const THistoryRow last = page.rows.last();
        ASSERT_TRUE(LoadBuyerHistoryPage("faktury", "K1", false, 10, &last, page));
        for (const THistoryRow& r : page.rows) all << r.NrR;
    }
    // 25 invoices, the overdue one and the advance invoice, read as pages of 10, 10 and 7. A row
    // repeated or skipped between pages would change the count.
    EXPECT_EQ(all.size(), 27);
    EXPECT_FALSE(all.contains("FV/41"));
    EXPECT_EQ(all.last(), "FV/42");
    // With this flag only documents with something left to pay are returned, so the advance
    // invoice, paid 10 of 10, is not among them.
    ASSERT_TRUE(LoadBuyerHistoryPage("faktury", "K1", true, 100, nullptr, page));
    EXPECT_EQ(page.rows.size(), 13);  // 12 half-paid and the overdue one
    THistoryTotals t;
    ASSERT_TRUE(LoadBuyerHistoryTotals("faktury", "K1", false, today, t));
    // 25 × 100 + 100 + 10; the pro-forma of 999 is left out of the totals as it is out of the
    // list.
    EXPECT_DOUBLE_EQ(t.value, 2610);
    EXPECT_DOUBLE_EQ(t.due, 12 * 60 + 100);
    EXPECT_DOUBLE_EQ(t.overdue, 100);
    // Set although the advance is fully paid: what counts is that no final invoice has settled it.
    EXPECT_TRUE(t.unsettledAdvance);
    // The page still holds the unpaid documents, and the oldest of them, last in the list, is the
    // one that was due 40 days ago.
    EXPECT_DOUBLE_EQ(page.rows.last().Overdue(today), 100);
}

// A kit's rows undone with the read of its lines failing at every step of their rows: the undo
// fails and changes nothing, or gives every line's stock back, never only the stock of the lines
// read before the failure (the kit's lines deleted all the same).
TEST_P(SalesSourcesDbTest, TheUndoOfAKitWhoseLinesReadFailsPastTheirFirstRowsChangesNothing) {
    // Interrupted by SQLite only, as in the test of the source lines above.
    if (DM1->Dialect() != SqlDialect::SQLite) GTEST_SKIP() << "the reads are interrupted by SQLite";
    int n = 1;
    for (bool reachedEnd = false; !reachedEnd && n < 3000; ++n) {
        SCOPED_TRACE("step " + std::to_string(n));
        // A round that succeeds deletes the kit's lines and returns the stock, so each round
        // builds its rows again. The 1 means that the statement ran, even when the table was
        // empty.
        for (const char* t : {"towary", "spec", "dok"})
            ASSERT_EQ(ExecSql("DELETE FROM " + Tab(t)), 1) << S(LastExecError);
        Card("A", 10);
        // Three lines of A taken out of stock by the kit's RW.
        ASSERT_EQ(InsertRow("dok", {{"ID", QString("RW1")},
                                    {"Typ", QString("RW")},
                                    {"Akt", QString("T")},
                                    {"Anul", QString("N")},
                                    {"Wers", 0}}),
                  1);
        // Three lines of one unit each, so that a read cut short after one or two of them would
        // show up as a stock of 8 or 9.
        for (int i = 1; i <= 3; ++i) {
            TSalesLine l;
            l.ID = QString("RW1.%1").arg(i);
            l.IDf = "RW1";
            l.Typ = "RW";
            l.Kod = "A";
            l.Mag = "1";
            l.il = 1;
            l.Akt = "T";
            ASSERT_EQ(InsertRow("spec", SalesLineRow(l)), 1);
        }
        // Puts the card by hand into the state after the three units left, since plain inserts
        // post nothing.
        ASSERT_EQ(ExecSql("UPDATE " + Tab("towary") + " SET STAN = 7, RO = 3 WHERE Kod = 'A'"), 1);
        TLineSideRows rows;
        rows.kitDocs = {"RW1"};
        bool undone = false;
        {
            // The text must match the beginning of the undo's own read of the lines; if it no
            // longer does, the round isn't hit and the check on the number of steps fails.
            test::TReadInterruption interruption("SELECT Typ, Kod, Mag, il FROM", n);
            undone = UndoLineSideRows(rows);
            reachedEnd = !interruption.Hit();
        }
        // 10 with the lines gone, or 7 with all three still there; the stock and the line count
        // must agree on which of the two happened.
        EXPECT_EQ(Stan("A"), undone ? 10 : 7);
        EXPECT_EQ(Count("spec", "IDf = ?", {"RW1"}), undone ? 0 : 3);
    }
    EXPECT_GT(n, 20) << "the kit's lines' read is interrupted past its first rows";
}

// Two operations that write to several rows or tables are run with faults injected among their
// statements: the undo of everything a line created beside itself, and the journal written when a
// saved document is opened. The checks after each run describe the state left by the successful
// pass.
TEST_P(SalesSourcesDbTest, TheJournalAndTheUndoOfALinesRowsAreWholeAtEveryStatement) {
    Card("A", 10);
    Card("P", 0);
    // A kit put on stock by hand: 2 of A into 1 of P, with its RW and PW lines.
    for (const auto& [doc, typ, kod, il] :
         {std::tuple{"RW1", "RW", "A", 2.0}, std::tuple{"PW1", "PW", "P", 1.0}}) {
        ASSERT_EQ(InsertRow("dok", {{"ID", QString(doc)},
                                    {"Typ", QString(typ)},
                                    {"Akt", QString("T")},
                                    {"Anul", QString("N")},
                                    {"Wers", 0}}),
                  1);
        TSalesLine l;
        l.ID = QString(doc) + ".1";
        l.IDf = doc;
        l.Typ = typ;
        l.Kod = kod;
        l.il = il;
        l.Akt = "T";
        ASSERT_EQ(InsertRow("spec", SalesLineRow(l)), 1);
    }
    // The cards are set to what the kit left behind: 10 - 2 of A used up and 1 of P made.
    ASSERT_EQ(ExecSql("UPDATE " + Tab("towary") + " SET STAN = 8, RO = 2 WHERE Kod = 'A'"), 1);
    ASSERT_EQ(ExecSql("UPDATE " + Tab("towary") + " SET STAN = 1, PZ = 1 WHERE Kod = 'P'"), 1);
    // Stands for a card created together with the line, which the undo has to delete again.
    Card("NOWY", 0);
    // The meter stands at 130, its reading after the line. The undo is given the earlier one, 100,
    // and must write it back.
    ASSERT_EQ(InsertRow("ewid", {{"IDe", QString("L1")},
                                 {"Ro", QString("licz")},
                                 {"Alias", QString("K")},
                                 {"Str1", QString("130")},
                                 {"Akt", QString("T")},
                                 {"Anul", QString("N")},
                                 {"Wers", 0}}),
              1);
    TLineSideRows rows;
    rows.kitDocs = {"RW1", "PW1"};
    rows.cardId = "T.NOWY";
    rows.meterId = "L1";
    rows.meterWater = "100";
    test::ExpectAtomicAtEveryStatement(
        [&] {
            // Armed inside the action, directly before the call under test, so that the faults
            // fall on its statements.
            test::ArmFaultsHere();
            const bool ok = UndoLineSideRows(rows);
            return test::SaveOutcome{ok, ok ? QString() : LastExecError};
        },
        {"towary", "spec", "dok", "ewid"}, true);
    // The 2 units used by the RW come back and the 1 unit made by the PW is taken off again: the
    // undo reverses each document by its own direction.
    EXPECT_EQ(Stan("A"), 10);
    EXPECT_EQ(Stan("P"), 0);
    EXPECT_EQ(Count("dok", "ID IN (?, ?)", {"RW1", "PW1"}), 0);
    EXPECT_EQ(Count("towary", "ID = ?", {"T.NOWY"}), 0);
    EXPECT_EQ(S(QueryValue("SELECT Str1 FROM " + Tab("ewid") + " WHERE IDe = ?", {"L1"})
                    .toString()),
              "100");

    // The journal of a saved document opened for change: all of it or none.
    TSalesDocument doc;
    // The document exists only in memory, as KeepOriginal writes the journal from what it is
    // handed. Its Begin call further down comes before the faults are armed and so stays outside
    // the test.
    doc.header.ID = "DOC";
    doc.header.Typ = "VAT";
    for (int i = 0; i < 3; ++i) {
        TSalesLine l;
        l.ID = QString("DOC.%1").arg(i);
        l.IDf = "DOC";
        l.Kod = "A";
        l.il = 1;
        doc.lines << l;
    }
    test::ExpectAtomicAtEveryStatement(
        [&] {
            TSalesDraft d;
            d.Begin("DOC", "VAT", true);
            test::ArmFaultsHere();
            const bool ok = d.KeepOriginal(doc);
            // Disarmed before the draft goes out of scope, so that the faults are limited to
            // KeepOriginal and can't reach anything the draft does when it is destroyed.
            test::DisarmFaultsHere();
            return test::SaveOutcome{ok, ok ? QString() : LastExecError};
        },
        {"dokedyc"}, true);
    // One row for the header and one for each of the three lines.
    EXPECT_EQ(Count("dokedyc", "IDd = ?", {"DOC"}), 4);
}

// The parameterised tests run only through this line, once for each engine and under the engine's
// name. A new engine added to AllEngines gets the whole set, except for the two tests that skip
// anything but SQLite.
INSTANTIATE_TEST_SUITE_P(Engines, SalesSourcesDbTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
