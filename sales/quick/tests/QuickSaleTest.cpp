// The quick sale: the price rules and line checks as tables of cases; on every engine the bar-code
// look-up, the save in one transaction broken at every statement, the line deletion's stock, and
// the screen driven by its keys through a sale of scanned lines with its receipt printed on the
// simulated fiscal printer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Texts.h"
#include "core/Values.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/SaveFaults.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "database/FirmSetup.h"
#include "sales/editor/Register.h"
#include "sales/editor/SalesDraft.h"
#include "sales/fiscal/Posnet.h"
#include "sales/fiscal/ReceiptPrinter.h"
#include "sales/fiscal/TFDF.h"
#include "sales/fiscal/tests/PrinterSimulator.h"
#include "sales/quick/QuickSale.h"
#include "sales/quick/Register.h"
#include "sales/quick/TFfaktLat.h"
#include "sales/recurring/tests/ReadInterruption.h"
#include "shell/Commands.h"
#include "shell/FiscalQueue.h"
#include "shell/FormFactory.h"
#include "shell/Startup.h"
#include "shell/Tdane.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

// ---- the price of a quick line -------------------------------------------------------------

TEST(QuickLinePrice, RulesOfLevelDiscountAndPriceLists) {
    // One card with four price levels whose two bases agree: each gross price is the net one times
    // 1.23, as in 100 and 123 or 70 and 86.1. A case that reads the wrong level or the wrong basis
    // therefore ends in a visibly different number.
    TEntryGoods g;
    g.Vat = 23;
    const double cn[] = {100, 90, 80, 70}, cb[] = {123, 110.7, 98.4, 86.1};
    for (int i = 0; i < 4; ++i) {
        g.CN[i] = cn[i];
        g.CB[i] = cb[i];
    }
    // Only the rate is filled in, so this card has no price on any level. It is the way into the
    // branch where a general list supplies the price, and its rate is still needed to turn a net
    // 40 into a gross 49.2.
    TEntryGoods noPrice;
    noPrice.Vat = 23;
    // A row with an empty alias is the general list, one with an alias belongs to that buyer. The
    // gross 123 must come back as 100 on a net document and the net 50 as 61.5 on a gross one. The
    // other buyer's price of 1 stands far from the rest, so a wrongly matched row is easy to see.
    const TPriceListRow buyerGross{"ABC", "B", 123, 0, 0};
    const TPriceListRow buyerNet{"ABC", "N", 50, 0, 0};
    const TPriceListRow general{"", "N", 40, 0, 0};
    const TPriceListRow otherBuyer{"XYZ", "N", 1, 0, 0};
    struct Case {
        const char* name;
        const TEntryGoods* goods;
        int level;
        const char* basis;
        double discount;
        QList<TPriceListRow> list;
        const char* buyer;
        double price;
        const char* hint;
    };
    // The discount applies to the card's price, so 100 less 10 % gives 90, while the buyer's own
    // row at 50 stays 50 under the same discount. Levels 7 and -1 both fall back to the first
    // level. The hint is compared in full, line breaks included.
    const Case cases[] = {
        {"first level net", &g, 0, "N", 0, {}, "", 100, ""},
        {"fourth level gross", &g, 3, "B", 0, {}, "", 86.1, ""},
        {"a level outside the list reads the first", &g, 7, "N", 0, {}, "", 100, ""},
        {"negative level", &g, -1, "B", 0, {}, "", 123, ""},
        {"buyer's discount 10 %", &g, 0, "N", 10, {}, "", 90, ""},
        {"discount on gross", &g, 0, "B", 10, {}, "", 110.7, ""},
        {"buyer's gross list on a net document", &g, 0, "N", 0, {buyerGross}, "ABC", 100,
         "\nCennik indywidualny\n\ndla ABC\n"},
        {"buyer's net list on a gross document", &g, 0, "B", 0, {buyerNet}, "ABC", 61.5,
         "\nCennik indywidualny\n\ndla ABC\n"},
        {"buyer's list ignores the discount", &g, 0, "N", 10, {buyerNet}, "ABC", 50,
         "\nCennik indywidualny\n\ndla ABC\n"},
        {"another buyer's row is not ours", &g, 0, "N", 0, {otherBuyer}, "ABC", 100, ""},
        {"buyer's row wins over the general one", &g, 0, "N", 0, {general, buyerNet}, "ABC", 50,
         "\nCennik indywidualny\n\ndla ABC\n"},
        {"general list only where the card has no price", &noPrice, 0, "N", 0, {general}, "ABC",
         40, ""},
        {"general list converted to gross", &noPrice, 0, "B", 0, {general}, "", 49.2, ""},
        {"card price stands before a general list", &g, 0, "N", 0, {general}, "", 100,
         "\nCena z cennika \n"},
        {"no price anywhere", &noPrice, 0, "N", 0, {}, "", 0, ""},
    };
    // A fresh query is built for each case, so nothing of the previous one is carried over. The
    // case name goes into the failure message, as the table would otherwise not tell which row
    // failed.
    for (const Case& c : cases) {
        TQuickPriceQuery q;
        q.level = c.level;
        q.basis = c.basis;
        q.discount = c.discount;
        q.buyerAlias = c.buyer;
        q.priceList = c.list;
        const TQuickPrice p = QuickLinePrice(*c.goods, q);
        EXPECT_DOUBLE_EQ(p.price, c.price) << c.name;
        EXPECT_EQ(S(p.hint), c.hint) << c.name;
    }
    // On an export document the card's own rate label gives way to 0%; on a VAT invoice it passes
    // through unchanged.
    EXPECT_EQ(S(QuickVatLabel("EXP", "23%")), "0%");
    EXPECT_EQ(S(QuickVatLabel("VAT", "23%")), "23%");
}

TEST(QuickLine, ChecksInTheirOrder) {
    struct Case {
        const char* name;
        TQuickEntry entry;
        TQuickLineSettings settings;
        const char* notice;
        QuickFocus focus;
    };
    // Builds an entry that passes with the plain settings; the cases below then spoil one thing at
    // a time, so a notice can be traced to a single cause. The gross cost of 61.5 is the net 50
    // with 23 % added.
    auto entry = [](double price, double qty) {
        TQuickEntry e;
        e.name = "Chleb";
        e.unit = "szt";
        e.vatLabel = "23%";
        e.price = price;
        e.quantity = qty;
        e.cost = 50;
        e.costGross = 61.5;
        return e;
    };
    TQuickEntry noName = entry(10, 1);
    // Two spaces, not an empty text: a name of blanks alone has to count as missing.
    noName.name = "  ";
    TQuickEntry noUnit = entry(10, 1);
    noUnit.unit.clear();
    // Three pieces wanted with two in stock. The service is a copy of this entry and differs only
    // in the goods flag, so the two cases show that the stock check hangs on that flag.
    TQuickEntry goods = entry(10, 3);
    goods.stock = 2;
    goods.isGoods = true;
    TQuickEntry service = goods;
    service.isGoods = false;
    const TQuickLineSettings plain;
    TQuickLineSettings margin;
    // A margin of 10 % on the net cost of 50 puts the minimum at 55, where 54.99 is refused and 55
    // itself passes. On the gross basis the minimum comes from the gross cost: 61.5 times 1.1 is
    // 67.65, so 67 is refused.
    margin.minMargin = 10;
    TQuickLineSettings grossMargin = margin;
    grossMargin.basis = "B";
    // The stock limit is a setting that is off by default: the same three pieces against a stock
    // of two are refused with it and accepted without it.
    TQuickLineSettings uj;
    uj.noNegativeStock = true;
    const Case cases[] = {
        {"a good line", entry(10, 1), plain, "", QuickFocus::None},
        {"below the minimal margin", entry(54.99, 1), margin,
         "Nie można sprzedać poniżej marży minimalnej, minimum to 55,00", QuickFocus::None},
        {"at the minimal margin", entry(55, 1), margin, "", QuickFocus::None},
        {"gross margin from the gross cost", entry(67.0, 1), grossMargin,
         "Nie można sprzedać poniżej marży minimalnej, minimum to 67,65", QuickFocus::None},
        {"no name", noName, plain, "Należy wprowadzić nazwę towaru / usługi",
         QuickFocus::NameOrCode},
        {"quantity 0", entry(10, 0), plain, "Należy wprowadzić ilość", QuickFocus::Quantity},
        {"negative quantity", entry(10, -1), plain, "Należy wprowadzić ilość",
         QuickFocus::Quantity},
        {"no unit", noUnit, plain, "Należy wprowadzić Jednostki Miary", QuickFocus::Unit},
        {"price 0", entry(0, 1), plain, "Należy wprowadzić cenę", QuickFocus::Price},
        {"above the stock with UJ", goods, uj,
         "Brak takiej ilości towaru na magazynie\r\rDostępne jest tylko 2", QuickFocus::None},
        {"above the stock without UJ", goods, plain, "", QuickFocus::None},
        {"a service has no stock", service, uj, "", QuickFocus::None},
    };
    for (const Case& c : cases) {
        // The check takes a changeable entry, because it may fill in a field as well as judge it.
        // The constant table row is therefore copied first.
        TQuickEntry e = c.entry;
        const TQuickLineCheck r = CheckQuickLine(e, c.settings);
        EXPECT_EQ(S(r.notice), c.notice) << c.name;
        EXPECT_EQ(r.focus, c.focus) << c.name;
    }
    // A missing rate label is no error. The check succeeds and writes the basic label into the
    // entry itself, so a caller has to build the line from the entry after the check, not from a
    // copy made before it.
    TQuickEntry noVat = entry(10, 1);
    noVat.vatLabel.clear();
    EXPECT_FALSE(CheckQuickLine(noVat, plain).Failed());
    EXPECT_EQ(S(noVat.vatLabel), S(VatLabelBasic));
}

// The entered price is the one after discount, and the line has to recover the price before it.
// With 90 and a discount of 10 % that is 90 / 0.9 = 100, while the gross price follows from the
// discounted one: 90 times 1.23 is 110.7.
TEST(QuickLine, PricesOfBothBasesAndThePriceBeforeDiscount) {
    TQuickEntry e;
    e.code = "A";
    e.name = "Chleb";
    e.unit = "szt";
    e.vatLabel = "23%";
    e.quantity = 2;
    e.price = 90;
    e.cost = 50;
    TQuickLineContext c;
    c.kind = "VAT";
    c.vatRate = 23;
    c.discount = 10;
    c.saleDate = QDate(2026, 3, 4);
    TSalesLine n = MakeQuickLine(e, c);
    EXPECT_DOUBLE_EQ(n.CN, 90);
    EXPECT_DOUBLE_EQ(n.CB, 110.7);
    EXPECT_DOUBLE_EQ(n.Cena, 100);
    EXPECT_DOUBLE_EQ(n.PrRab, 10);
    EXPECT_EQ(S(n.TU), "T");
    EXPECT_EQ(S(n.Data), "20260304");
    // The same entry on the gross basis: the price is now read as gross and the net one derived,
    // 12.3 / 1.23 = 10. The code is emptied too, and a line without a code is marked as a service,
    // U in place of T.
    c.basis = "B";
    c.discount = 0;
    e.price = 12.3;
    e.code.clear();
    const TSalesLine b = MakeQuickLine(e, c);
    EXPECT_DOUBLE_EQ(b.CB, 12.3);
    EXPECT_DOUBLE_EQ(b.CN, 10);
    EXPECT_EQ(S(b.TU), "U");
    // Change is what was received less what is due, 100 - 87.4 = 12.6. When too little was
    // received it stops at 0 and does not turn negative.
    EXPECT_DOUBLE_EQ(QuickChange(87.4, 100), 12.6);
    EXPECT_DOUBLE_EQ(QuickChange(87.4, 50), 0);
}

TEST(QuickHeader, ReceiptWithoutBuyerAndTheTotals) {
    // The buyer's name and tax number are filled in on purpose, to show that the header of a
    // receipt drops them and carries the fixed alias instead. The amount paid is what was received
    // less the change, 100 - 10 = 90.
    TQuickHeader q;
    q.kind = "PAR";
    q.basis = "B";
    q.name = "Jan";
    q.nip = "123";
    q.received = 100;
    q.change = 10;
    // One gross line of 90 at 23 %: the net is 73.17 and the tax the remaining 16.83. The line's
    // rate slot is 2, so the amounts are expected in the second pair of totals, N2 and V2.
    TSalesLine l;
    l.il = 1;
    l.CB = 90;
    l.CN = 73.17;
    l.Vat = 23;
    l.NVat = "23%";
    l.stVAT = 2;
    l.NB = "B";
    const TSalesHeader h = QuickSalesHeader(q, {l});
    EXPECT_EQ(S(h.Alias), "PARAGON");
    EXPECT_EQ(S(h.NIP), "");  // a receipt keeps no buyer data
    EXPECT_DOUBLE_EQ(h.Wart, 90);
    EXPECT_DOUBLE_EQ(h.V2, 16.83);
    EXPECT_DOUBLE_EQ(h.N2, 73.17);
    EXPECT_DOUBLE_EQ(h.Zap, 90);
    EXPECT_EQ(S(GetTagValue(h.Inf, "R")), "0");
}

// ---- on every engine -------------------------------------------------------------------------

const QStringList kTables{"defs",  "towary", "spec", "faktury", "klienci", "platn",
                          "platny", "rapkb", "ewid", "uzyt",    "zrob"};

// Gives each test a firm of its own on the engine it is run for, with the global session pointers
// set to objects of this fixture. The helpers read results back from the tables and not from the
// objects under test, so a change that was rolled back cannot pass for a saved one.
class QuickSaleTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A skip or a fatal failure in the base only returns from the base's own function. Without
        // this test the code below would go on to create tables on an engine that is not there.
        // The derived fixtures repeat it for the same reason.
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"defs", "towary", "spec", "faktury", "klienci", "platn",
                                    "platny", "rapkb", "ewid", "uzyt", "uzytak", "zrob",
                                    "cenniki", "opc", "firmy", "dok", "dokedyc", "zams",
                                    "zamsy"});
        if (HasFatalFailure()) return;
        // The order matters here: the tables have to exist before the dictionaries are seeded, and
        // the session loads its settings from the firm only after that, with both global pointers
        // already set.
        ASSERT_TRUE(SeedDefaultDictionaries("firma")) << S(LastExecError);
        test::ResetKontrolSession();
        WarehouseEnabled = "T";
        MultiWarehouse = "N";
        CurrentUserAlias = "jan";
        // The global pointer only borrows this object. The fixture owns it, and the teardown
        // clears the pointer before the object goes.
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        kontrol_->ComputerName = "KOMP1";
        dane = &session_;
        ASSERT_TRUE(session_.LoadSettings());
        TestUi().Reset();
    }
    // The screens are destroyed first, while the session and control objects they may still use
    // are alive; only then are the pointers cleared and the objects released. The printer driver
    // and its settings are global as well, so they are put back or the next test would find the
    // printer of this one.
    void TearDown() override {
        DestroyForms();
        ReceiptPrinter().SetDriver(nullptr);
        FiscalPrinterType = "0";
        FiscalPrinterPort = "0";
        dane = nullptr;
        Fkontrol = nullptr;
        kontrol_.reset();
        Settings().Clear();
        EngineTest::TearDown();
    }
    // Puts in a stock card with the given bar codes, stock and first-level prices. The net price
    // defaults to 0, so most tests work from the gross price alone. The assertion inside ends only
    // this helper and not the test that called it, which still records the failure.
    void Card(const QString& kod, const QString& kk, double stan, double cb1, double cn1 = 0) {
        ASSERT_EQ(InsertRow("towary", {{"ID", "T." + kod},
                                       {"Kod", kod},
                                       {"KK", kk},
                                       {"Mag", QString("1")},
                                       {"Nazw", "Towar " + kod},
                                       {"TU", QString("T")},
                                       {"JM", QString("szt")},
                                       {"Vat", 23.0},
                                       {"NVat", QString("23%")},
                                       {"stVat", 2},
                                       {"CN1", cn1},
                                       {"CB1", cb1},
                                       {"Cz", 1.0},
                                       {"BO", stan},
                                       {"PZ", 0.0},
                                       {"RO", 0.0},
                                       {"STAN", stan},
                                       {"REZ", 0.0},
                                       {"Akt", QString("N")},
                                       {"Anul", QString("N")},
                                       {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    double Stan(const QString& kod) {
        return QueryValue("SELECT STAN FROM " + Tab("towary") + " WHERE Kod = ?", {kod}).toDouble();
    }
    // The condition is joined into the statement as it stands, while its values are bound through
    // the question marks. With no condition given the whole table is counted.
    qint64 Count(const QString& table, const QString& where = "1 = 1", const QVariantList& p = {}) {
        return QueryValue("SELECT COUNT(*) FROM " + Tab(table) + " WHERE " + where, p).toLongLong();
    }
    // A draft receipt of three lines, as the screen leaves it before F12.
    TQuickSave DraftOfThree(TSalesDraft& draft, const QString& kind = "PAR") {
        TQuickSave s;
        TQuickHeader& q = s.header;
        q.docId = NewRecordId("F");
        q.kind = kind;
        // A receipt goes into register PA and any other kind into FV, which covers the invoice and
        // the pro forma alike.
        q.rej = kind == "PAR" ? "PA" : "FV";
        q.issueDate = q.saleDate = q.dueDate = QDate::currentDate();
        q.year = q.issueDate.toString("yyyy");
        q.month = q.issueDate.toString("MM");
        q.basis = "B";
        // A receipt has no buyer alias. For other kinds the alias is one with no client card
        // behind it, so that saving has to create the card, which the transaction test then looks
        // for.
        q.alias = kind == "PAR" ? QString() : QString("NOWY");
        q.name = "Nowy Klient";
        q.mias = "Kraków";
        q.ulic = "Długa 1";
        q.paymentForm = "Gotówka";
        q.signer = "Anna Nowak";
        // The draft has to be begun before lines can be added to it. Each line added takes its two
        // pieces from stock at once, long before the document is saved.
        draft.Begin(q.docId, kind, false);
        for (const char* kod : {"A", "B", "C"}) {
            TQuickEntry e;
            e.code = kod;
            e.name = QString("Towar ") + kod;
            e.unit = "szt";
            e.vatLabel = "23%";
            e.quantity = 2;
            e.price = 12.3;
            TQuickLineContext c;
            c.kind = kind;
            c.basis = "B";
            c.vatRate = 23;
            c.saleDate = q.saleDate;
            TSalesLine l = MakeQuickLine(e, c);
            EXPECT_TRUE(draft.AddLine(l)) << S(LastExecError);
        }
        QList<TSalesLine> lines;
        // The lines are read back from the database and the header is computed from what is
        // stored. Three lines of 2 times 12.3 come to 73.8, so 100 received leaves 26.2 in change
        // and 73.8 paid.
        EXPECT_TRUE(LoadSalesLines(q.docId, kind, lines));
        q.received = 100;
        q.change = QuickChange(73.8, 100);
        // The header is written after the lines because its totals come from them. It is still a
        // draft at this point; the save is what turns the document and its lines from the mark $
        // to T.
        EXPECT_TRUE(WriteDraftHeader("faktury", QuickSalesHeader(q, lines), true, true))
            << S(LastExecError);
        s.channel = "k";
        return s;
    }
    std::unique_ptr<TFkontrol> kontrol_;
    Tdane session_;
};

TEST_P(QuickSaleTest, BarcodeFoundWholeNeverByAPart) {
    // The bar codes are chosen to overlap. The only code of B1, 590123, begins both a code of A1
    // and one of C1, so a search for a part of the text would find several cards. D1 has no bar
    // code at all, and no case may end on it.
    Card("A1", "5901234123457;5901234123464", 5, 10);
    Card("B1", "590123", 5, 10);
    Card("C1", "1111;5901234", 5, 10);
    Card("D1", "", 5, 10);
    struct Case {
        const char* typed;
        const char* found;
    };
    const Case cases[] = {
        {"A1", "A1"},              // the card's own code
        {"590123", "B1"},          // the only bar code of a card
        {"5901234123457", "A1"},   // the first of several
        {"5901234123464", "A1"},   // a later one of several
        {"5901234", "C1"},         // a whole bar code that begins another card's
        {"1111", "C1"},
        {"12345", ""},             // a part of a bar code finds nothing
        {"9012", ""},
        {"%", ""},                 // wildcards are literal
    };
    for (const Case& c : cases) {
        // The failure flag starts as true, so the look-up has to clear it itself. That keeps
        // "nothing found" apart from "could not be read", which both return false.
        TQuickGoods g;
        bool failed = true;
        const bool found = FindQuickGoods("k", c.typed, QString(), g, &failed);
        EXPECT_FALSE(failed) << c.typed << " " << S(LastExecError);
        EXPECT_EQ(found ? S(g.Kod) : std::string(), c.found) << c.typed;
    }
    TQuickGoods g;
    // A search by name matches from the start of the name, so "Towar B" finds the card named
    // "Towar B1".
    ASSERT_TRUE(FindQuickGoods("n", "Towar B", QString(), g));
    EXPECT_EQ(S(g.Kod), "B1");
    EXPECT_FALSE(FindQuickGoods("n", "owar", QString(), g));  // names from their beginning
}

TEST_P(QuickSaleTest, SaveChecksInTheirOrder) {
    const QDate today = QDate::currentDate();
    // A complete set of fields that gives no reason to stop, apart from the tax number the caller
    // chooses. The typed and the next number are both 1, so the question about a number out of
    // sequence does not come up unless a test sets them apart.
    auto checks = [&](const char* kind, const char* nip, const char* nipx = "") {
        TQuickSaveChecks c;
        c.kind = kind;
        c.docId = "F.NEW";
        c.rej = "FV";
        c.nip = nip;
        c.nipx = nipx;
        c.name = "Firma";
        c.mias = "Kraków";
        c.ulic = "Długa 1";
        c.paymentForm = "Gotówka";
        c.typedNr = c.nextNr = 1;
        c.issueDate = today;
        return c;
    };
    const QString noNip = "Czy zapisać fakturę mimo braku NIPu klienta ?";
    const QString badNip = "Czy zapisać fakturę mimo niepoprawnego NIPu klienta ?";
    struct Case {
        const char* name;
        TQuickSaveChecks c;
        std::initializer_list<int> answers;
        QStringList asked;
        bool ok;
    };
    // This tax number passes the Polish check digit: the weighted sum of its first nine digits is
    // 169, which leaves 4 when divided by 11, and 4 is its last digit. The case then fails on the
    // missing name alone.
    TQuickSaveChecks noName = checks("VAT", "5260250274");
    noName.name.clear();
    TQuickSaveChecks noStreet = checks("RAC", "");
    noStreet.ulic.clear();
    // Name, town and payment form are all emptied and the receipt is still expected to pass, as
    // these fields are required of invoices and bills but not of receipts.
    TQuickSaveChecks receipt = checks("PAR", "");
    receipt.name.clear();
    receipt.mias.clear();
    receipt.paymentForm.clear();
    TQuickSaveChecks person = checks("VAT", "");
    person.idKind = 1;  // Pesel: no tax id is asked for
    // An empty tax number raises two questions in a row, first that it is missing and then that it
    // is not correct; answering No to the first ends the check, so the second is never asked. The
    // lists are compared whole, which means one question too many fails a case just as one too few
    // does.
    const Case cases[] = {
        {"an invoice with a good tax id", checks("VAT", "5260250274"), {}, {}, true},
        {"an invoice without a tax id asks both", checks("VAT", ""), {mrYes, mrYes},
         {noNip, badNip}, true},
        {"No to the first stops", checks("VAT", ""), {mrNo}, {noNip}, false},
        {"a bill without a tax id asks nothing", checks("RAC", ""), {}, {}, true},
        {"a receipt asks nothing", receipt, {}, {}, true},
        {"a PL tax id is tested on a receipt too", checks("PAR", "123", "PL"), {mrNo}, {badNip},
         false},
        {"a natural person", person, {}, {}, true},
        {"no name: the hint", noName, {}, {}, false},
        {"no street: the hint", noStreet, {}, {}, false},
    };
    for (const Case& c : cases) {
        TestUi().Reset();
        TestUi().Answer(c.answers);
        const TQuickCheckResult r = CheckQuickSave(c.c);
        EXPECT_EQ(r.ok, c.ok) << c.name;
        EXPECT_EQ(TestUi().questions, c.asked) << c.name;
    }
    TestUi().Reset();
    // A missing field asks no question. The result carries the text of a hint and the name of the
    // field to show it at, and leaves the showing to the caller.
    EXPECT_EQ(S(CheckQuickSave(noName).hintText), "Wprowadź nazwę odbiorcy");
    EXPECT_EQ(S(CheckQuickSave(noStreet).hintAt), "Eul");
    // The number: a local database asks, a network one takes the next silently.
    TQuickSaveChecks typed = checks("VAT", "5260250274");
    // The next number is 12 and 15 was typed. Answering Yes keeps the typed number, and the result
    // does not ask the screen to follow the register.
    typed.nextNr = 12;
    typed.typedNr = 15;
    TestUi().Answer({mrYes});
    TQuickCheckResult r = CheckQuickSave(typed);
    EXPECT_TRUE(r.ok);
    EXPECT_FALSE(r.followRegister);
    EXPECT_EQ(S(TestUi().questions.last()),
              "Nr dokumentu nie jest numerem kolejnym\r\rNumer kolejny to FV/12\r\rCzy zapisać "
              "z numerem FV/15 ?");
    // The same two numbers on a network database: the typed 15 is dropped, the result returns 12,
    // and followRegister is set so that the caller uses the returned number.
    typed.networkDatabase = true;
    r = CheckQuickSave(typed);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.number, 12);
    EXPECT_TRUE(r.followRegister);
    // A saved document of the same number stops the save.
    ASSERT_EQ(InsertRow("faktury", {{"ID", QString("F.OLD")},
                                    {"Typ", QString("VAT")},
                                    {"Rej", QString("FV")},
                                    {"Nr", 1},
                                    {"Rok", today.toString("yyyy")},
                                    {"Mc", today.toString("MM")},
                                    {"Dwy", today.toString("yyyyMMdd")},
                                    {"Akt", QString("T")},
                                    {"Anul", QString("N")},
                                    {"Wers", 0}}),
              1);
    // The stored document has number 1 in register FV, the very number the cases above passed
    // with. That is why it is inserted only at this point; any earlier it would have stopped them.
    TestUi().Reset();
    EXPECT_FALSE(CheckQuickSave(checks("VAT", "5260250274")).ok);
    EXPECT_EQ(S(TestUi().LastNotice()),
              "Dokument z nr FV/1/" + today.toString("yyyy").toStdString() + " jest już zapisany");
    // A cancelled document keeps its number; a draft holds none.
    struct Held {
        const char* id;
        int nr;
        const char* akt;
        const char* anul;
        bool ok;
    } held[] = {{"F.CAN", 2, "N", "T", false}, {"F.DRAFT", 3, "$", "T", true}};
    for (const Held& h : held) {
        SCOPED_TRACE(h.id);
        ASSERT_EQ(InsertRow("faktury", {{"ID", QString(h.id)}, {"Typ", QString("VAT")},
                                        {"Rej", QString("FV")}, {"Nr", h.nr},
                                        {"Rok", today.toString("yyyy")}, {"Mc", today.toString("MM")},
                                        {"Dwy", today.toString("yyyyMMdd")}, {"Akt", QString(h.akt)},
                                        {"Anul", QString(h.anul)}, {"Wers", 2}}),
                  1);
        // Typed and next number are both set to the one already held, so the sequence question
        // stays away and only the test for a duplicate can refuse the save.
        TQuickSaveChecks c = checks("VAT", "5260250274");
        c.typedNr = c.nextNr = h.nr;
        TestUi().Reset();
        EXPECT_EQ(CheckQuickSave(c).ok, h.ok);
        EXPECT_EQ(S(TestUi().LastNotice()),
                  h.ok ? std::string() : "Dokument z nr FV/" + std::to_string(h.nr) + "/" +
                                             today.toString("yyyy").toStdString() + " jest już zapisany");
    }
}

TEST_P(QuickSaleTest, NextAutomaticCodeOfExactlyTheLength) {
    // With no cards the first code is 1, filled with zeros to the length asked for.
    EXPECT_EQ(S(NextNumericGoodsCode(4)), "0001");
    // At length 4 only 0041 and 0039 count: A041 is not a number, 9 is too short and 00415 too
    // long, so the next code is 0042. At length 5 only 00415 counts and 00416 follows.
    for (const char* kod : {"0041", "00415", "A041", "9", "0039"}) Card(kod, "", 1, 1);
    EXPECT_EQ(S(NextNumericGoodsCode(4)), "0042");
    EXPECT_EQ(S(NextNumericGoodsCode(5)), "00416");
}

TEST_P(QuickSaleTest, SaveIsOneTransactionAtEveryStatement) {
    // Ten pieces of each card have to last for two documents of two pieces each, which leaves the
    // 6 checked at the end. A further loss would mean that a broken attempt or the repeated save
    // had taken stock again.
    for (const char* kod : {"A", "B", "C"}) Card(kod, "", 10, 12.3);
    for (const char* kind : {"PAR", "VAT"}) {
        SCOPED_TRACE(kind);
        TSalesDraft draft;
        TQuickSave s = DraftOfThree(draft, kind);
        s.channel = std::string(kind) == "PAR" ? "v" : "k";
        // Declared outside the lambda because the save runs many times. After the helper returns
        // it holds the outcome of the last run, the one that has to go through.
        TSalesSaveResult last;
        test::ExpectAtomicAtEveryStatement(
            [&] {
                last = SaveQuickSale(s);
                return test::SaveOutcome{last.ok, last.error};
            },
            kTables);
        ASSERT_TRUE(last.ok);
        const QString id = s.header.docId;
        EXPECT_EQ(Count("faktury", "ID = ? AND Akt = 'T'", {id}), 1);
        EXPECT_EQ(Count("spec", "IDf = ? AND Akt = 'T'", {id}), 3);
        EXPECT_DOUBLE_EQ(QueryValue("SELECT Zap FROM " + Tab("faktury") + " WHERE ID = ?", {id})
                             .toDouble(),
                         73.8);
        // Both kinds write to the same table, so the count grows from one payment after the
        // receipt to two after the invoice. The amount is matched within a narrow range because an
        // engine may not hold 73.8 exactly.
        EXPECT_EQ(Count("platn", "Wart > 73.79 AND Wart < 73.81"), std::string(kind) == "PAR" ? 1 : 2);
        if (std::string(kind) == "PAR") {
            EXPECT_EQ(S(QueryValue("SELECT Alias FROM " + Tab("faktury") + " WHERE ID = ?", {id})
                            .toString()),
                      "PARAGON");
            EXPECT_EQ(Count("klienci"), 0);
        } else {
            EXPECT_EQ(Count("klienci", "Alias = 'NOWY'"), 1);  // the typed buyer's card
        }
        // The typed signer is remembered in the dictionary. The count is still 1 after the second
        // document, so saving the same name again adds no duplicate.
        EXPECT_EQ(Count("defs", "Pole = 'OU' AND Nazw = 'Anna Nowak'"), 1);
        // A second save of the same draft makes no second document.
        EXPECT_FALSE(SaveQuickSale(s).ok);
        draft.Finish();
    }
    EXPECT_DOUBLE_EQ(Stan("A"), 6);
}

// A receipt and an invoice saved with the read of their lines failing at every step of its rows:
// the save fails and issues nothing, or issues the document of all three lines (their sum), never
// one of the lines read before the failure.
TEST_P(QuickSaleTest, ASaveWhoseReadOfTheLinesFailsPastTheirFirstRowsIssuesNothing) {
    if (DM1->Dialect() != SqlDialect::SQLite) GTEST_SKIP() << "the reads are interrupted by SQLite";
    // The stock is set high because every round of the loop below draws on the same three cards.
    for (const char* kod : {"A", "B", "C"}) Card(kod, "", 1000, 12.3);
    for (const char* kind : {"PAR", "VAT"}) {
        int n = 1;
        // The point of failure moves one step further in each round until the read finishes before
        // it is reached. The limit of 3000 is there only so that the loop ends if that never
        // happens.
        for (bool reachedEnd = false; !reachedEnd && n < 3000; ++n) {
            SCOPED_TRACE(std::string(kind) + ", step " + std::to_string(n));
            TSalesDraft draft;
            const TQuickSave s = DraftOfThree(draft, kind);
            const QString id = s.header.docId;
            TSalesSaveResult r;
            {
                // Only the statement containing this ordering is interrupted, at step n. The inner
                // block ends the interruption before the counts below run their own reads, and
                // whether it struck has to be asked while the object still exists.
                test::TReadInterruption interruption("ORDER BY Poz, ID", n);
                r = SaveQuickSale(s);
                reachedEnd = !interruption.Hit();
            }
            // The reported result has to match the table: a save that says it succeeded has left
            // one issued document, a failed one none.
            EXPECT_EQ(Count("faktury", "ID = ? AND Akt = 'T'", {id}), r.ok ? 1 : 0);
            // The total proves that the document covers the three lines; with one of them lost it
            // would be 49.2.
            if (r.ok)
                EXPECT_DOUBLE_EQ(
                    QueryValue("SELECT Wart FROM " + Tab("faktury") + " WHERE ID = ?", {id}).toDouble(),
                    73.8);
            draft.Finish();
        }
        // Guards the test itself. If the ordering text no longer matched the statement, nothing
        // would be interrupted, the loop would stop after its first round with n at 2, and the
        // checks above would pass without having tested anything.
        EXPECT_GT(n, 20) << "the lines' read is interrupted past its first rows";
    }
}

TEST_P(QuickSaleTest, ProFormaAndDeferredPaymentRecordNoPayment) {
    for (const char* kod : {"A", "B", "C"}) Card(kod, "", 10, 12.3);
    // The pro forma keeps the 100 received that the helper puts in its header, and still no
    // payment row may be written: the kind of document decides here, not the amount.
    TSalesDraft pro;
    TQuickSave s = DraftOfThree(pro, "PRO");
    ASSERT_TRUE(SaveQuickSale(s).ok) << S(LastExecError);
    TSalesDraft later;
    TQuickSave d = DraftOfThree(later, "VAT");
    // The draft was stored with 100 received, but the header handed to the save now says nothing
    // was paid and gives 14 days. The final amount paid of 0 shows that the save goes by this
    // header and not by the stored draft.
    d.header.received = 0;
    d.header.change = 0;
    d.header.days = 14;
    ASSERT_TRUE(SaveQuickSale(d).ok) << S(LastExecError);
    EXPECT_EQ(Count("platn"), 0);
    EXPECT_EQ(S(QueryValue("SELECT Dpl FROM " + Tab("faktury") + " WHERE ID = ?", {d.header.docId})
                    .toString()),
              "");
    EXPECT_DOUBLE_EQ(
        QueryValue("SELECT Zap FROM " + Tab("faktury") + " WHERE ID = ?", {d.header.docId}).toDouble(),
        0);
}

TEST_P(QuickSaleTest, DeletedLineGivesStockBackOnlyWithTheRow) {
    Card("A", "", 10, 12.3);
    TSalesDraft draft;
    draft.Begin("F.1", "PAR", false);
    TQuickEntry e;
    e.code = "A";
    e.name = "A";
    e.unit = "szt";
    e.vatLabel = "23%";
    e.quantity = 3;
    e.price = 12.3;
    TQuickLineContext c;
    c.basis = "B";
    c.vatRate = 23;
    TSalesLine l = MakeQuickLine(e, c);
    // Adding the line takes the three pieces at once, from 10 to 7, and l.ID then names the stored
    // row for the deletion.
    ASSERT_TRUE(draft.AddLine(l));
    EXPECT_DOUBLE_EQ(Stan("A"), 7);
    // The deletion is broken at each of its statements in turn, and the stock and the line have to
    // change together or not at all. After the many attempts the stock is exactly 10; a return
    // booked twice would show as 13.
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const bool ok = draft.DeleteLine(l.ID);
            return test::SaveOutcome{ok, ok ? QString() : LastExecError};
        },
        {"towary", "spec"});
    EXPECT_DOUBLE_EQ(Stan("A"), 10);
    EXPECT_EQ(Count("spec"), 0);
}

// The screen: keys, scanned lines, the buyer's discount, the payment and the receipt.
class QuickScreenTest : public QuickSaleTest {
  protected:
    // Adds the screen to the session of the base fixture. The registers are created after the base
    // has loaded the settings, so the settings are loaded once more before the form is made.
    void SetUp() override {
        QuickSaleTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        RegisterSalesQuickScreens();
        ASSERT_TRUE(dane->EnsureDocumentRegister("PAR", "PA"));
        ASSERT_TRUE(dane->EnsureDocumentRegister("VAT", "FV"));
        ASSERT_TRUE(session_.LoadSettings());
        // The factory creates the form and the teardown of the base destroys it, so the fixture
        // only borrows the pointer. The cast yields null if the factory returns something else,
        // and the assertion stops the test there.
        f = qobject_cast<TFfaktLat*>(EnsureForm("TFfaktLat"));
        ASSERT_TRUE(f);
    }
    // The event is delivered straight to the widget and handled before the call returns, so a test
    // can check the effect on the next line. It does not depend on which widget has the focus.
    void Key(QWidget* w, int key) {
        QKeyEvent k(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(w, &k);
    }
    // Kind and mode are set before the form is shown, because the opening works from them. Pending
    // events are then processed, so that work queued by the opening is done before the test goes
    // on.
    void Open(const QString& kind) {
        f->DocKind = kind;
        f->OpenMode = "N";
        f->show();
        QApplication::processEvents();
    }
    TFfaktLat* f = nullptr;
};

TEST_P(QuickScreenTest, TwentyScannedLinesWithDiscountPaidAndFiscalised) {
    // Twenty cards with 50 pieces each, at gross prices from 11 to 30. Each has two bar codes: for
    // the first card they are 590000000001 and 770001.
    for (int i = 1; i <= 20; ++i)
        Card(QString("K%1").arg(i, 2, 10, QChar('0')), QString("59000000%1;77%1").arg(i, 4, 10, QChar('0')),
             50, 10 + i);
    // The driver works through both of these objects, so they are declared ahead of the loop and
    // serve both rounds. The reply timeout and the pause between lines are cut down to keep the
    // test short.
    test::TPrinterSimulator sim;
    ASSERT_TRUE(sim.Ok());
    TFDF fdf;
    fdf.ReplyTimeoutMs = 800;
    ReceiptPrinter().SetDriver(MakeSerialFiscalDriver(fdf, sim.PortName()));
    ReceiptPrinter().LinePauseMs = 1;
    FiscalPrinterType = "2";
    FiscalPrinterPort = "3";
    int round = 0;
    for (const char* channel : {"k", "v"}) {
        SCOPED_TRACE(channel);
        // Both rounds sell the same cards into the same tables, so stock and payments are compared
        // with values that depend on the round.
        ++round;
        TestUi().Reset();
        sim.ClearBodies();
        Open("PAR");
        EXPECT_EQ(S(f->Lco->text()), "<center><b>Paragon</b></center>");
        EXPECT_TRUE(f->CBfi->isChecked());
        EXPECT_EQ(f->PriceBasis.toStdString(), "B");
        EXPECT_EQ(QApplication::focusWidget(), f->Ekod);
        // The discount is set before the first scan, as it goes into each line when the line is
        // added: the card at 11 becomes a line at 9.90. The prices from 11 to 30 add up to 410,
        // and 90 % of that is 369.
        f->Erab->setText("10");
        for (int i = 1; i <= 20; ++i) {
            // Every other card by its second bar code.
            f->Ekod->setText(i % 2 ? QString("59000000%1").arg(i, 4, 10, QChar('0'))
                                   : QString("77%1").arg(i, 4, 10, QChar('0')));
            Key(f->Ekod, Qt::Key_Return);
        }
        ASSERT_EQ(f->Lines.size(), 20) << S(TestUi().notices.join("; "));
        EXPECT_EQ(f->SG->rowCount(), 20);
        EXPECT_EQ(S(f->STb->text()), "369,00");  // 0,9 × (11 + … + 30)
        // The stock has already dropped while the sale is still a draft, to 49 in the first round
        // and 48 in the second. Saving later must not take it again.
        EXPECT_DOUBLE_EQ(Stan("K01"), 50 - round);
        // Every line is a draft with its stock taken already.
        EXPECT_EQ(Count("spec", "IDpar = ? AND Akt = '$'", {f->DocID}), 20);
        EXPECT_EQ(Count("faktury", "ID = ? AND Akt = '$'", {f->DocID}), 1);
        // F10 leads from the code field to the payment field. The change follows the typed amount
        // without a further key: 400 - 369 = 31.
        Key(f->Ekod, Qt::Key_F10);
        EXPECT_EQ(QApplication::focusWidget(), f->Ezap);
        f->Ezap->setText("400");
        EXPECT_EQ(S(f->STre->text()), "31,00");
        EXPECT_TRUE(f->CBKP->isChecked());  // "Kasa" at every opening
        // A real click is used so that the handlers of the box run; choosing the card payment has
        // to clear the cash box, and the sale then leaves no cash receipt.
        if (std::string(channel) == "v") f->CBvisa->click();
        if (std::string(channel) == "v") EXPECT_FALSE(f->CBKP->isChecked());
        // The number is kept before F12, since the form closes with the save and the checks below
        // need the document it was showing.
        const QString id = f->DocID;
        TestUi().Answer({mrNo});  // no printout
        Key(f->Ezap, Qt::Key_F12);
        EXPECT_FALSE(f->isVisible()) << S(TestUi().notices.join("; "));
        EXPECT_EQ(Count("faktury", "ID = ? AND Akt = 'T'", {id}), 1);
        EXPECT_EQ(Count("spec", "IDpar = ? AND Akt = 'T'", {id}), 20);
        EXPECT_DOUBLE_EQ(
            QueryValue("SELECT Zap FROM " + Tab("faktury") + " WHERE ID = ?", {id}).toDouble(), 369);
        EXPECT_EQ(Count("platn", "Wart > 368.99 AND Wart < 369.01"), round);
        EXPECT_EQ(f->CashReceiptId.isEmpty(), std::string(channel) == "v");
        EXPECT_TRUE(ReceiptAlreadyPrinted(id)) << S(TestUi().notices.join("; "));
        // The simulator's record was cleared at the start of the round, so these are the frames of
        // this receipt alone. Twenty of them have to be sale lines, and the last one has to carry
        // the total, written with a point where the screen shows a comma.
        QList<QByteArray> bodies = sim.Bodies();
        int lines = 0;
        for (const QByteArray& b : bodies) lines += b.contains("$l") ? 1 : 0;
        EXPECT_EQ(lines, 20);
        EXPECT_TRUE(bodies.last().contains("369.00")) << bodies.last().toStdString();
    }
    EXPECT_DOUBLE_EQ(Stan("K01"), 48);
}

// A POSNET printer as the maker's library answers it, recording what reaches it.
class RecordingPosnet : public TPosnetLibrary {
  public:
    // Held by reference because the driver takes ownership of this object: the test keeps the list
    // and can still read what was recorded.
    QStringList& calls;
    explicit RecordingPosnet(QStringList& c) : calls(c) {}
    int PortOpen(const QString&, bool) override { return 0; }
    void PortClose() override {}
    int CashRegisterStatus(std::array<quint8, 4>& s) override {
        s = {1, 0, 0, 0};
        return 0;
    }
    int PrinterStatus(std::array<quint8, 3>& s) override {
        s = {1, 0, 0};
        return 0;
    }
    void SetMode(int) override {}
    TPosnetInfo ReadInfo() override {
        TPosnetInfo i;
        // The place in this list decides the letter a line is printed with. The rate of 23 %
        // stands first, which is why the test expects its line with the letter A.
        i.rates = {"23.00", "8.00", "0.00", "5.00", "*", "100.00", "*"};
        i.uniqueNumber = "ABC123";
        return i;
    }
    int Header() override {
        calls << "header";
        return 0;
    }
    int Line(const TPosnetLine& l) override {
        calls << "line " + QString::fromLatin1(l.value) + " " + QChar(l.letter);
        return 0;
    }
    int End(const QByteArray& total) override {
        calls << "end " + QString::fromLatin1(total);
        return 0;
    }
    // A cancelled receipt is recorded too, so one broken off half way would show as an extra entry
    // when the calls are compared.
    void Cancel(const QByteArray&, const QByteArray&) override { calls << "cancel"; }
    int SetClock(const TPosnetClock&) override { return 0; }
};

// With the POSNET printer connected and "Fiskalizuj" ticked the saved receipt is printed on it and
// marked; unticked, nothing reaches the printer.
TEST_P(QuickScreenTest, ReceiptPrintedOnTheConnectedPosnetPrinter) {
    Card("P1", "5901", 10, 12.3);
    FiscalPrinterType = "0";
    FiscalPrinterPort = "2";
    for (bool fiscalise : {true, false}) {
        SCOPED_TRACE(fiscalise);
        QStringList calls;
        // Each round installs a new driver that writes to its own list, so calls of the ticked
        // round cannot appear in the unticked one.
        ReceiptPrinter().SetDriver(
            std::make_unique<TPosnetDriver>(std::make_unique<RecordingPosnet>(calls)));
        ReceiptPrinter().LinePauseMs = 1;
        TestUi().Reset();
        Open("PAR");
        ASSERT_TRUE(f->CBfi->isChecked());
        // The box is cleared only after the opening, because opening a receipt ticks it.
        if (!fiscalise) f->CBfi->setChecked(false);
        f->Ekod->setText("5901");
        Key(f->Ekod, Qt::Key_Return);
        ASSERT_EQ(f->Lines.size(), 1) << S(TestUi().notices.join("; "));
        const QString id = f->DocID;
        TestUi().Answer({mrNo});  // no printout
        Key(f->Ezap, Qt::Key_F12);
        EXPECT_FALSE(f->isVisible()) << S(TestUi().notices.join("; "));
        EXPECT_EQ(Count("faktury", "ID = ? AND Akt = 'T'", {id}), 1);
        EXPECT_EQ(ReceiptAlreadyPrinted(id), fiscalise) << S(TestUi().notices.join("; "));
        // The whole sequence is compared, so the order counts and so does the absence of a second
        // header or a cancellation. Unticked, the list has to stay empty, although the document
        // itself is saved in both rounds.
        const QStringList printed =
            fiscalise ? QStringList{"header", "line 12.3 A", "end 12.3"} : QStringList{};
        EXPECT_EQ(calls, printed);
    }
}

TEST_P(QuickScreenTest, KeysBuyerChecksAndLeavingWithoutSaving) {
    // This card has only a net price, which suits the invoice, whose prices are entered net.
    Card("A", "590", 10, 0, 100);
    // The client has a discount of 5 %. The look-up by alias is expected to bring it into the
    // discount field, after which the card's 100 becomes a line at 95 that still remembers 100 as
    // the price before discount.
    ASSERT_EQ(InsertRow("klienci", {{"ID", QString("K1")},
                                    {"Alias", QString("ABC")},
                                    {"Nazw", QString("ABC sp. z o.o.")},
                                    {"NIP", QString("5260250274")},
                                    {"Mias", QString("Kraków")},
                                    {"Ulic", QString("Długa 1")},
                                    {"Rab", 5.0},
                                    {"Cen", 1},
                                    {"Akt", QString("T")},
                                    {"Anul", QString("N")},
                                    {"Wers", 0}}),
              1);
    Open("VAT");
    EXPECT_EQ(f->PriceBasis.toStdString(), "N");
    // Enter in the short name finds the client by what was typed.
    f->Ealias->setFocus();
    f->Ealias->setText("ABC");
    Key(f->Ealias, Qt::Key_Return);
    EXPECT_EQ(S(f->ClientID), "K1");
    EXPECT_EQ(S(f->En1->text().trimmed()), "ABC sp. z o.o.");
    EXPECT_EQ(S(f->Erab->text()), "5,00");
    // Esc with no line closes nothing yet: a line first, by name.
    f->Ekod->setText("590");
    Key(f->Ekod, Qt::Key_Return);
    ASSERT_EQ(f->Lines.size(), 1) << S(TestUi().notices.join("; "));
    EXPECT_DOUBLE_EQ(f->Lines[0].CN, 95);
    EXPECT_DOUBLE_EQ(f->Lines[0].Cena, 100);
    EXPECT_DOUBLE_EQ(Stan("A"), 9);
    Key(f->Ekod, Qt::Key_Escape);
    EXPECT_TRUE(f->isVisible());  // Esc closes only an empty screen
    // A quick line the checks refuse.
    f->Enazw->setText("Usługa");
    f->Ec->setText("0");
    Key(f->Enazw, Qt::Key_F8);
    EXPECT_EQ(S(TestUi().LastNotice()), "Należy wprowadzić cenę");
    // Deleting asks, No keeps the line.
    TestUi().Answer({mrNo});
    // The second argument is the link clicked in row 0 of the grid. The scripted No has to keep
    // the line, and with it the stock already taken.
    f->SGAnchorClick(0, "U");
    EXPECT_EQ(f->Lines.size(), 1);
    // The save stops at the missing payment form with its hint.
    f->CBfp->setCurrentText("");
    Key(f->Ezap, Qt::Key_F12);
    EXPECT_EQ(S(TestUi().LastHint()), "Wprowadź formę płatności");
    EXPECT_TRUE(f->isVisible());
    // Leaving: No keeps everything, Yes gives the stock back.
    TestUi().Answer({mrNo});
    f->Bkon->click();
    EXPECT_TRUE(f->isVisible());
    EXPECT_DOUBLE_EQ(Stan("A"), 9);
    // Yes undoes the draft as a whole: the piece goes back to stock, from 9 to 10, and both the
    // line and the draft header disappear from their tables.
    TestUi().Answer({mrYes});
    f->Bkon->click();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(S(TestUi().questions.last()), "Czy wyjść bez zapisu ?");
    EXPECT_DOUBLE_EQ(Stan("A"), 10);
    EXPECT_EQ(Count("spec"), 0);
    EXPECT_EQ(Count("faktury"), 0);
}

// The quick screen's price lists: the buyer's row of card A at 80 net, of its own basis or
// converted from the other.
class QuickPriceListTest : public QuickScreenTest {
  protected:
    // Builds on the open-ready screen of the base fixture and repeats its test for a skip or
    // failure, since the cards and lists below need the tables.
    void SetUp() override {
        QuickScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        RegisterSalesEditorScreens();  // the line editor
        Card("A", "590", 10, 0, 100);
        PriceRow("C1", "ABC", "N", 80);
        // The same net price given as gross: 98.40 / 1.23 = 80. The row of the third buyer at 70
        // belongs to nobody in the tests, so a line at 70 would mean that a foreign row was used.
        PriceRow("C2", "BRUTTO", "B", 98.40);
        PriceRow("C3", "INNY", "N", 70);
    }
    void PriceRow(const QString& id, const QString& alias, const QString& basis, double c1) {
        ASSERT_EQ(InsertRow("cenniki", {{"ID", id},
                                        {"Alias", alias},
                                        {"Kod", QString("A")},
                                        {"NB", basis},
                                        {"c1", c1},
                                        {"DoID", QString("1")},
                                        {"Anul", QString("N")}}),
                  1)
            << S(LastExecError);
    }
    // Reads the price from the stored line, so that a test can compare it with the line held by
    // the screen.
    double LineNet(const QString& id) {
        return QueryValue("SELECT CN FROM " + Tab("spec") + " WHERE ID = ?", {id}).toDouble();
    }
};

// A scanned code takes the buyer's price-list price in place of the card's, another buyer's
// never; a buyer with no row of the code pays the card's price.
TEST_P(QuickPriceListTest, AScannedLineTakesTheBuyersPrice) {
    Open("VAT");
    struct Case {
        const char* buyer;
        double net;
    } const cases[] = {{"ABC", 80}, {"BRUTTO", 80}, {"NOWY", 100}};
    int lines = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buyer);
        // The alias is only typed, without Enter, and no client card exists in this fixture. The
        // text in the field is thus enough to choose the price list, and an alias without a row,
        // such as NOWY, gets the card's 100.
        f->Ealias->setText(c.buyer);
        f->Ekod->setFocus();
        f->Ekod->setText("590");
        Key(f->Ekod, Qt::Key_Return);
        // The lines pile up in one document, so the expected size grows with each case. The three
        // scans together take the stock from 10 to 7.
        ASSERT_EQ(f->Lines.size(), ++lines) << S(TestUi().notices.join("; "));
        EXPECT_DOUBLE_EQ(f->Lines.last().CN, c.net);
        EXPECT_DOUBLE_EQ(LineNet(f->Lines.last().ID), c.net);
    }
    EXPECT_TRUE(TestUi().notices.isEmpty()) << S(TestUi().notices.join("; "));
    EXPECT_DOUBLE_EQ(Stan("A"), 7);
}

// Where the card or the price lists cannot be read the screen says why and adds nothing: no
// line, no stock taken, no line editor opened, what was typed left in its field and the price
// untouched; the code entered again once the read works adds the line at the buyer's price.
TEST_P(QuickPriceListTest, AFailedReadOfTheCardOrThePriceListsStopsTheEntry) {
    Open("VAT");
    f->Ealias->setText("ABC");
    // The statements before the read of the price lists: those that find the card (the line
    // editor's way first reads the code of the card it is given).
    auto goodsReads = [](const QString& by, const QString& text) {
        return test::StatementsOf([&] {
            TQuickGoods g;
            EXPECT_TRUE(FindQuickGoods(by, text, QString(), g));
        });
    };
    enum Way { ScannedCode, TypedName, LineEditor };
    struct Case {
        Way way;
        int before;  // the statements before the read of the price lists
    } const cases[] = {{ScannedCode, goodsReads("k", "590")},
                       {TypedName, goodsReads("n", "Towar A")},
                       {LineEditor, 1 + goodsReads("k", "A")},
                       // The card's own read failing.
                       {ScannedCode, 0},
                       {TypedName, 0}};
    bool editorShown = false;
    // Should the line editor open in spite of the failure, the handler notes it and cancels at
    // once, so the test reports it and does not wait on a dialog.
    TestUi().modalHandlers["TFpozAdd"] = [&](QDialog*) {
        editorShown = true;
        return int(mrCancel);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.way << " " << c.before);
        TestUi().notices.clear();
        // Both fields are emptied before each case, because a refused entry leaves its text in
        // place and would otherwise reach the next case.
        f->Ekod->clear();
        f->Enazw->clear();
        const QString price = f->Ec->text();
        QLineEdit* typed = c.way == TypedName ? f->Enazw : f->Ekod;
        typed->setFocus();
        if (c.way != LineEditor) typed->setText(c.way == TypedName ? "Towar A" : "590");
        // The failure is armed right before the action so that the preparation is not counted.
        // With 0 statements before it, the very first one fails, which is the read of the card
        // itself.
        test::FailStatementAt(c.before + 1);
        if (c.way == LineEditor)
            f->AddLineThroughEditor("T.A");
        else
            Key(typed, Qt::Key_Return);
        // Disarmed before the checks, which send statements of their own to the database.
        test::FailStatementAt(0);
        // The notice names the statement that was rejected. Comparing it in full shows both that
        // the failure fell on the intended read and that it was reported once only.
        EXPECT_EQ(S(TestUi().notices.join("; ")),
                  S(QString("Błąd testowy: instrukcja %1 odrzucona").arg(c.before + 1)));
        EXPECT_TRUE(f->Lines.isEmpty());
        EXPECT_EQ(Count("spec"), 0);
        EXPECT_DOUBLE_EQ(Stan("A"), 10);
        EXPECT_FALSE(editorShown);
        EXPECT_EQ(S(f->Ec->text()), S(price));
        if (c.way != LineEditor) {
            EXPECT_EQ(S(typed->text()), c.way == TypedName ? "Towar A" : "590");
            EXPECT_EQ(QApplication::focusWidget(), typed);
        }
        // The other field must stay empty as well: where the card was found but its price was not,
        // nothing of that card may be left on the screen.
        EXPECT_TRUE((c.way == TypedName ? f->Ekod : f->Enazw)->text().isEmpty());
    }
    TestUi().notices.clear();
    f->Ekod->setFocus();
    f->Ekod->setText("590");
    Key(f->Ekod, Qt::Key_Return);
    EXPECT_TRUE(TestUi().notices.isEmpty()) << S(TestUi().notices.join("; "));
    ASSERT_EQ(f->Lines.size(), 1);
    EXPECT_DOUBLE_EQ(f->Lines[0].CN, 80);
    EXPECT_DOUBLE_EQ(Stan("A"), 9);
}

TEST_P(QuickScreenTest, RegisterNumberAndIssueDate) {
    const QDate today = QDate::currentDate();
    // An issued document with number 5 in this month makes 6 the number the screen has to offer.
    ASSERT_EQ(InsertRow("faktury", {{"ID", QString("F.5")},
                                    {"Typ", QString("VAT")},
                                    {"Rej", QString("FV")},
                                    {"Nr", 5},
                                    {"Rok", today.toString("yyyy")},
                                    {"Mc", today.toString("MM")},
                                    {"Dwy", today.toString("yyyyMMdd")},
                                    {"Akt", QString("T")},
                                    {"Anul", QString("N")},
                                    {"Wers", 0}}),
              1);
    Open("VAT");
    EXPECT_TRUE(f->CBr->currentText().startsWith("FV")) << S(f->CBr->currentText());
    EXPECT_EQ(f->Enr->value(), 6);
    EXPECT_FALSE(f->CBprzel->isHidden());
    // Within the month the number stays; in the next month it starts again.
    f->DTwy->setDate(today.day() > 1 ? today.addDays(-1) : today.addDays(1));
    f->DTwyChange();
    EXPECT_EQ(f->Enr->value(), 6);
    // Next month has no documents yet, so the number goes back to 1. The date of sale is expected
    // to follow the date of issue.
    f->DTwy->setDate(today.addMonths(1));
    f->DTwyChange();
    EXPECT_EQ(f->Enr->value(), 1);
    EXPECT_EQ(f->DTsp->date(), today.addMonths(1));
    f->Bkon->click();
    // A kind without a register of its own gets one at its first opening.
    Open("VMP");
    EXPECT_TRUE(f->CBr->currentText().startsWith("FV")) << S(f->CBr->currentText());
    EXPECT_EQ(S(f->Lco->text()), "<center><b>Faktura VAT MP</b></center>");
    f->Bkon->click();
    f->DocKind.clear();
    // An empty kind is opened as a VAT invoice, and the form writes that kind back into its own
    // field.
    Open("");
    EXPECT_EQ(S(f->DocKind), "VAT");
    f->Bkon->click();
}

TEST_P(QuickScreenTest, EveryKeyOfTheScreen) {
    Open("VAT");
    struct Case {
        int key;
        QWidget* focusAfter;  // nullptr: a text is shown instead
        const char* shown;    // the start of the notice or hint
    };
    f->BkartClick();  // the goods list panel open, for F9
    const Case cases[] = {
        {Qt::Key_F7, f->Ealias, ""},
        {Qt::Key_F9, f->Esz, ""},
        {Qt::Key_F10, f->Ezap, ""},
        {Qt::Key_F4, nullptr, "Należy wybrać klienta z kartoteki"},
        {Qt::Key_F3, nullptr, "Ta funkcja"},
        {Qt::Key_F5, nullptr, "Ta funkcja"},
        {Qt::Key_F8, nullptr, "Należy wprowadzić nazwę towaru / usługi"},
        {Qt::Key_F12, nullptr, "Nie wprowadzono jeszcze pozycji do dokumentu"},
    };
    for (const Case& c : cases) {
        // Reset comes first, or it could undo the permission set after it. The permission is
        // needed because some of these keys open windows or ask questions for which the test has
        // no scripted answer.
        TestUi().Reset();
        TestUi().allowUnscripted = true;
        // The keys go to the note field, which would normally take them for itself. This shows
        // that the screen catches its keys whichever of its fields is being used.
        Key(f->Mn, c.key);
        if (c.focusAfter) {
            EXPECT_EQ(QApplication::focusWidget(), c.focusAfter) << c.key;
        } else {
            const QString shown = TestUi().log.join("; ");
            EXPECT_TRUE(shown.contains(QString::fromUtf8(c.shown))) << c.key << " " << S(shown);
            EXPECT_FALSE(TestUi().log.isEmpty()) << c.key;
        }
    }
    TestUi().Reset();
    TestUi().allowUnscripted = true;
    Key(f->Mn, Qt::Key_F11);  // the preview of the draft as it stands
    EXPECT_FALSE(TestUi().log.isEmpty());
    EXPECT_TRUE(f->isVisible());
    f->Mn->setPlainText("ab");
    f->Mn->moveCursor(QTextCursor::End);
    Key(f->Mn, Qt::Key_Return);  // the note takes its line breaks
    EXPECT_EQ(f->Mn->blockCount(), 2);
    EXPECT_TRUE(f->isVisible());
    Key(f->Mn, Qt::Key_Escape);  // no line: Esc closes
    EXPECT_FALSE(f->isVisible());
}

TEST_P(QuickScreenTest, LeftoverDraftsOfAnInterruptedRunAreDiscardedWithAWarning) {
    for (const char* kod : {"A", "B", "C"}) Card(kod, "", 10, 12.3);
    TSalesDraft draft;
    DraftOfThree(draft);  // left as a crash would leave it
    (void)draft;
    // Two pieces of the card are held by the abandoned draft, 10 - 2 = 8, and nothing but the next
    // opening of the screen gives them back.
    EXPECT_DOUBLE_EQ(Stan("A"), 8);
    Open("PAR");
    EXPECT_EQ(TestUi().notices.size(), 1);
    EXPECT_TRUE(TestUi().LastNotice().startsWith("Nie zapisano dokumentu "));
    EXPECT_DOUBLE_EQ(Stan("A"), 10);
    EXPECT_EQ(Count("faktury", "Akt = '$'"), 1);  // only the new draft of this opening
    // The new document has no lines yet, so leaving needs no scripted answer, and its draft header
    // has to go as well.
    f->Bkon->click();
    EXPECT_EQ(Count("faktury"), 0);
}

// Each fixture needs a line of its own here for its tests to run on the engines. Deriving from
// another fixture passes on the set-up and the helpers, but does not run the tests of the base
// again.
INSTANTIATE_TEST_SUITE_P(Engines, QuickSaleTest, test::AllEngines(), test::EngineNamer());
INSTANTIATE_TEST_SUITE_P(Engines, QuickScreenTest, test::AllEngines(), test::EngineNamer());
INSTANTIATE_TEST_SUITE_P(Engines, QuickPriceListTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
