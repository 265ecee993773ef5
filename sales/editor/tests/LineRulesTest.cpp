// The line editor's arithmetic and checks without widgets: the price rules for the field being
// typed in, the save checks in their order with their texts, the next free numeric code.
#include <gtest/gtest.h>

#include <functional>

#include "core/Globals.h"
#include "core/Values.h"
#include "sales/editor/LineRules.h"

namespace trovela {
namespace {

// toStdString gives UTF-8, so the Polish texts compare with the literals below and stay readable
// when an expectation fails.
std::string S(const QString& s) { return s.toStdString(); }

// The rules read these settings as globals, and one test leaves ProfitabilityBasis at 1. Setting
// all three before each test keeps the results independent of the order the tests run in.
class LineRulesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SalePriceDecimals = 2;
        PurchasePriceDecimals = 2;
        ProfitabilityBasis = 0;
    }
};

TEST_F(LineRulesTest, PriceRulesFollowTheFieldBeingTyped) {
    using F = PriceField;
    // A row names the rule to call and the field that has the focus, because the same prices give
    // another result when the typing happens elsewhere. All three resulting values are listed, so
    // a row also pins down the fields its rule must leave alone.
    struct Case {
        const char* what;
        TLinePrices in;
        void (*rule)(TLinePrices&, PriceField);
        F focus;
        double Ec, Ec0, Erab;
    };
    // openingPrice matters to the rows about a line opened with or without a price; the other rows
    // leave it at 0.
    auto prices = [](double ec, double ec0, double rab, bool discount, bool derive,
                     double opening = 0) {
        TLinePrices p;
        p.Ec = ec;
        p.Ec0 = ec0;
        p.Erab = rab;
        p.discount = discount;
        p.deriveBefore = derive;
        p.openingPrice = opening;
        return p;
    };
    // Taking a discount off multiplies: 100 at 12.5 % gives 87.5. Deriving goes the other way: 90
    // / (1 - 0.10) = 100. At 100 % that divisor would be zero, so both prices are expected to stay
    // 90. A line opened at 100 and retyped to 80 keeps its 100 and gets a discount of 20 %.
    const Case cases[] = {
        // P2: the discount taken off the price before discount
        {"10 % of 100", prices(100, 100, 10, true, false), DiscountChanged, F::Discount, 90, 100,
         10},
        {"12,5 % of 100", prices(100, 100, 12.5, true, false), DiscountChanged, F::Discount, 87.5,
         100, 12.5},
        {"no price before discount: the price is it", prices(80, 0, 10, true, false),
         DiscountChanged, F::Discount, 72, 80, 10},
        {"nothing to discount", prices(0, 0, 10, true, false), DiscountChanged, F::Discount, 0, 0,
         0},
        {"typed elsewhere: nothing", prices(100, 100, 10, true, false), DiscountChanged, F::None,
         100, 100, 10},
        {"derived: 90 at 10 % was 100", prices(90, 0, 10, true, true), DiscountChanged,
         F::Discount, 90, 100, 10},
        {"derived: a discount of 100 %", prices(90, 0, 100, true, true), DiscountChanged,
         F::Discount, 90, 90, 100},
        // P3: the price typed
        {"derived: the price 90 at 10 % was 100", prices(90, 0, 10, true, true), PriceChanged,
         F::Price, 90, 100, 10},
        {"no discount: both prices alike", prices(75, 100, 10, false, false), PriceChanged,
         F::Price, 75, 75, 0},
        {"opened with a price: the discount follows", prices(80, 100, 10, true, false, 100),
         PriceChanged, F::Price, 80, 100, 20},
        {"opened without a price: 90 at 10 % was 100", prices(90, 0, 10, true, false, 0),
         PriceChanged, F::Price, 90, 100, 10},
        // P1: the price before discount typed
        {"before discount, no discount", prices(0, 120, 10, false, false),
         PriceBeforeDiscountChanged, F::BeforeDiscount, 120, 120, 0},
        {"before discount, 10 %", prices(0, 120, 10, true, false), PriceBeforeDiscountChanged,
         F::BeforeDiscount, 108, 120, 10},
        {"before discount while derived: nothing", prices(5, 120, 10, true, true),
         PriceBeforeDiscountChanged, F::BeforeDiscount, 5, 120, 10},
    };
    for (const Case& c : cases) {
        // The rule changes the prices in place, so it works on a copy of the constant row.
        TLinePrices p = c.in;
        c.rule(p, c.focus);
        EXPECT_DOUBLE_EQ(p.Ec, c.Ec) << c.what;
        EXPECT_DOUBLE_EQ(p.Ec0, c.Ec0) << c.what;
        EXPECT_DOUBLE_EQ(p.Erab, c.Erab) << c.what;
    }
}

TEST_F(LineRulesTest, LevelsCurrencyCostAndProfit) {
    // P5: a level's price, rounded to 2 places, becomes the price before discount.
    SalePriceDecimals = 4;
    TLinePrices p;
    // The level prices are texts with a decimal comma, and level counts from 0, so level 1 picks
    // 12,3456.
    p.levelPrices = {"10,0000", "12,3456"};
    p.level = 1;
    p.discount = true;
    p.Erab = 10;
    PriceLevelChosen(p);
    EXPECT_DOUBLE_EQ(p.Ec0, 12.35);
    // 12.35 less 10 % is 11.115; the third place survives because four sale price decimals are set
    // for this step.
    EXPECT_DOUBLE_EQ(p.Ec, 11.115);
    SalePriceDecimals = 2;
    // P6: the rate changes the price before discount only; the currency price changes both; the
    // currency price enters with the four places it shows.
    TLinePrices c;
    c.Eku = 100;
    // Cut to two places this would be 1.00 and the result 100; the expected 100.05 shows that all
    // four places enter the product.
    c.Ecd = 1.0005;
    // A value that no product here gives, so finding 7 again after the rate change proves that the
    // price was left alone.
    c.Ec = 7;
    CurrencyPriceChanged(c, PriceField::Rate);
    EXPECT_DOUBLE_EQ(c.Ec0, 100.05);
    EXPECT_DOUBLE_EQ(c.Ec, 7);
    CurrencyPriceChanged(c, PriceField::CurrencyPrice);
    EXPECT_DOUBLE_EQ(c.Ec, 100.05);
    // A currency quoted for 100 units: 10 000 HUF at 1.0366 for 100 is 103.66; none counts 1.
    for (const auto& [units, price] : {std::pair{100.0, 103.66}, {0.0, 10366.0}, {1.0, 10366.0}}) {
        TLinePrices h;
        h.Eku = 1.0366;
        // Units of 0 must not end up as a divisor: they give 10000 * 1.0366 = 10366, the same as
        // units of 1.
        h.EkuUnits = units;
        h.Ecd = 10000;
        CurrencyPriceChanged(h, PriceField::CurrencyPrice);
        EXPECT_DOUBLE_EQ(h.Ec0, price) << units;
    }
    // P7 and P8: the cost gives the net cost and the profitability; a profitability the price.
    TLinePrices k;
    // With this basis the price and the cost include VAT: 123 / 1.23 is a net cost of 100 and 246
    // / 1.23 a net price of 200, hence a markup of 100 %. The steps below go on with the same k,
    // so their order matters.
    k.priceBasis = "B";
    k.vatRate = 23;
    k.Ez = 123;
    k.Ec = 246;
    CostChanged(k, PriceField::Cost);
    EXPECT_DOUBLE_EQ(k.Ezn, 100);
    EXPECT_DOUBLE_EQ(k.Erent, 100);  // markup on the cost
    k.Erent = 50;
    k.Ec0 = 200;
    ProfitChanged(k, PriceField::Profit);
    // The net cost of 100 plus 50 % is 150, and with 23 % VAT 184.5. Against the 200 before
    // discount that is 7.75 % off.
    EXPECT_DOUBLE_EQ(k.Ec, 184.5);
    EXPECT_DOUBLE_EQ(k.Erab, 7.75);  // P4 from the two prices
    ProfitabilityBasis = 1;
    k.Erent = 50;
    ProfitChanged(k, PriceField::Profit);
    // Now the profit is half of the net price: 100 / (1 - 0.50) = 200, with VAT 246.
    EXPECT_DOUBLE_EQ(k.Ec, 246);  // margin on the price
}

// The base line does not pass by itself: its quantity of 5 exceeds the stock of 2. Rows aimed at a
// later check therefore raise the stock to 10, or the stock message would come first. Its price of
// 110 is exactly the net cost of 100 plus the 10 % minimum margin, so one grosz less is refused.
TEST_F(LineRulesTest, EveryCheckOfTheSaveInItsOrder) {
    TLineToSave ok;
    ok.docKind = "VAT";
    ok.itemKind = "T";
    ok.goodsKind = true;
    ok.code = "A";
    ok.name = "Towar A";
    ok.unit = "szt";
    ok.vatLabel = "23%";
    ok.vatRate = 23;
    ok.quantity = 5;
    ok.price = 110;
    ok.costNet = 100;
    ok.stockLevel = 2;
    TLineCheckSettings s;
    s.minMargin = 10;
    s.noNegativeStock = true;
    struct Case {
        const char* what;
        // Both the line and the settings can be changed, since some checks are reached only with
        // another setting.
        std::function<void(TLineToSave&, TLineCheckSettings&)> change;
        // An empty text means that the line passes.
        const char* text;
        // Compared only when the check fails; in the passing rows it is a filler.
        CheckAt at;
    } cases[] = {
        {"below the minimum margin", [](auto& l, auto&) { l.price = 109.99; },
         "Nie można sprzedać poniżej marży minimalnej 110,00", CheckAt::Notice},
        {"a hand-typed line is not margin-checked",
         [](auto& l, auto&) {
             l.price = 1;
             l.itemKind = "U";
             l.stockLevel = 10;
         },
         "", CheckAt::Notice},
        {"more than the stock", [](auto&, auto&) {}, "Brak takiej ilości towaru na magazynie",
         CheckAt::Notice},
        {"a pro-forma takes no stock", [](auto& l, auto&) { l.docKind = "PRO"; }, "",
         CheckAt::Notice},
        {"unknown stock is not checked", [](auto& l, auto&) { l.stockLevel = -1; }, "",
         CheckAt::Notice},
        {"edited: 5 back plus 2 allows 7",
         [](auto& l, auto&) {
             l.openMode = "E";
             l.previousQuantity = 5;
             // The 5 saved before count as available again, so 5 + 2 = 7 is the largest quantity
             // allowed; the next row goes over it by 0.001.
             l.quantity = 7;
         },
         "", CheckAt::Notice},
        {"edited: 7.001 is too much",
         [](auto& l, auto&) {
             l.openMode = "E";
             l.previousQuantity = 5;
             l.quantity = 7.001;
         },
         "Brak takiej ilości towaru na magazynie", CheckAt::Notice},
        {"goods without a code",
         [](auto& l, auto&) {
             l.code.clear();
             l.stockLevel = 10;
         },
         "Włączono obsługę MAGAZYNU, Należy wprowadzić Kod towaru, usługi", CheckAt::Code},
        {"a service without a code",
         [](auto& l, auto&) {
             l.code.clear();
             l.goodsKind = false;
             l.stockLevel = 10;
         },
         "", CheckAt::Notice},
        {"no name",
         [](auto& l, auto&) {
             // A name of spaces alone counts as no name.
             l.name = "  ";
             l.stockLevel = 10;
         },
         "Należy wprowadzić nazwę towaru, usługi", CheckAt::Name},
        {"no quantity", [](auto& l, auto&) { l.quantity = 0; },
         "Należy wprowadzić ilość towaru, usługi", CheckAt::Quantity},
        {"a zero price is asked",
         [](auto& l, auto& st) {
             l.price = 0;
             l.stockLevel = 10;
             // With a minimum margin the zero price would be refused as too low before the
             // question is reached.
             st.minMargin = 0;
         },
         "Podano cenę = 0, Czy zapisać z taką ceną ?", CheckAt::Question},
        {"no unit",
         [](auto& l, auto&) {
             l.unit.clear();
             l.stockLevel = 10;
         },
         "Należy wybrać jednostkę miary", CheckAt::Unit},
        {"no VAT",
         [](auto& l, auto&) {
             l.vatLabel.clear();
             l.stockLevel = 10;
         },
         "Należy wybrać stawkę VAT", CheckAt::Vat},
        {"a card without a code",
         [](auto& l, auto&) {
             l.code.clear();
             // Not goods, so the earlier demand for a code does not apply; adding the item to the
             // catalogue is what asks for one here.
             l.goodsKind = false;
             l.addToCatalogue = true;
             l.stockLevel = 10;
         },
         "Jeżeli towar, usługa ma zostać zapisany do kartoteki należy nadać mu Kod",
         CheckAt::Code},
    };
    for (const Case& c : cases) {
        // Fresh copies for each row, so one row's changes never reach the next.
        TLineToSave l = ok;
        TLineCheckSettings st = s;
        c.change(l, st);
        // The last argument says whether the zero price question was already answered Yes; false
        // lets the question come up as a failure.
        const TLineCheck r = CheckLine(l, st, false);
        EXPECT_EQ(S(r.text), c.text) << c.what;
        if (r.Failed()) {
            EXPECT_EQ(int(r.at), int(c.at)) << c.what;
        }
    }
    // The zero price answered Yes passes; the export warning only warns.
    TLineToSave zero = ok;
    zero.price = 0;
    zero.stockLevel = 10;
    TLineCheckSettings noMargin = s;
    noMargin.minMargin = 0;
    EXPECT_FALSE(CheckLine(zero, noMargin, true).Failed());
    // The warning comes from a function of its own, apart from CheckLine, and goes away once the
    // VAT rate is 0.
    TLineToSave exp = ok;
    exp.docKind = "EXP";
    EXPECT_EQ(S(ExportWarning(exp)), "Przy fakturze eksportowej stawka VAT powinna być zerowa");
    exp.vatRate = 0;
    EXPECT_TRUE(ExportWarning(exp).isEmpty());
}

TEST_F(LineRulesTest, NextNumericCode) {
    // The highest fitting code counts, not the first gap: 0012 gives 0013 although 0008 is free.
    // 12345 has the wrong length, and 9999 is passed over, as its successor would need a fifth
    // digit.
    EXPECT_EQ(S(NextNumericCode({"0007", "0012", "ABC", "12345", "9999"}, 4)), "0013");
    // Letters, a mixed code and a number shorter than four digits all count for nothing, so
    // numbering starts at 1, padded to the width asked for.
    EXPECT_EQ(S(NextNumericCode({"ABC", "12", "A001"}, 4)), "0001");
    EXPECT_EQ(S(NextNumericCode({}, 6)), "000001");
}

}  // namespace
}  // namespace trovela
