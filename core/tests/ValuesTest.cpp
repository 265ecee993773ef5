// Value conversions, rounding, number texts and price arithmetic: the worked figures of the
// screens, the binary-rounding traps and the Polish display forms read back as numbers.
#include <gtest/gtest.h>

#include <QDate>
#include <cmath>

#include "core/Globals.h"
#include "core/HomeCurrency.h"
#include "core/Values.h"

namespace trovela {
namespace {

// Built as a QString so that "1" + NB + "234,50" concatenates: a plain literal can be joined to a
// QString, but two bare literals cannot be added.
const QString NB = QString(QChar(0x00A0));  // the thousands separator

// Restores the firm settings a test changes.
class SettingsGuard {
  public:
    // Copies the four globals as they are at construction, so the guard has to be declared before
    // the first assignment in a test; declared later, it would save and put back the changed
    // value.
    SettingsGuard()
        : sale_(SalePriceDecimals),
          purchase_(PurchasePriceDecimals),
          trim_(TrimQuantityZeros),
          basis_(ProfitabilityBasis) {}
    // Runs on each way out of the test body, including the early return of a failed ASSERT, so
    // changed decimals do not reach the next test in the same process.
    ~SettingsGuard() {
        SalePriceDecimals = sale_;
        PurchasePriceDecimals = purchase_;
        TrimQuantityZeros = trim_;
        ProfitabilityBasis = basis_;
    }

  private:
    // Members are initialised in this declaration order, which the constructor's list follows.
    int sale_, purchase_;
    bool trim_;
    int basis_;
};

// ---- rounding ----------------------------------------------------------------------------------

TEST(RoundTo, RoundsHalvesAwayFromZeroDespiteBinaryProducts) {
    struct Case {
        int n;
        double x, expected;
    };
    // 1.005 is stored slightly below its decimal value, so 1.005 * 100 gives 100.49999999999999
    // and a bare std::round would answer 1.00 instead of 1.01. The row 1.004999 → 1.0 bounds the
    // correction from the other side: it must not lift values that are really under the half.
    const Case cases[] = {
        {2, 1.005, 1.01},
        {2, 0.285, 0.29},
        {2, 1.115, 1.12},
        {2, 2.675, 2.68},
        {2, -1.005, -1.01},
        {2, -0.285, -0.29},
        {2, 1.004999, 1.0},
        {3, 1.0005, 1.001},
        {1, 0.05, 0.1},
        {1, 0.35, 0.4},
        {4, 1.00005, 1.0001},
        {6, 0.0000005, 0.000001},
        {2, 123.456, 123.46},
        {2, 1e9 + 0.125, 1e9 + 0.13},
        // any other number of places rounds to a whole number the same way
        {0, 2.5, 3.0},
        {0, -2.5, -3.0},
        {5, 1.23456, 1.0},
        {-1, 7.5, 8.0},
    };
    // EXPECT_DOUBLE_EQ allows a difference of four units in the last place, and it takes -0.0 and
    // 0.0 as equal, so the sign of a zero needs its own test.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(c.expected, RoundTo(c.n, c.x)) << "RoundTo(" << c.n << ", " << c.x << ")";
}

TEST(RoundTo, NeverAnswersMinusZeroOrNonFinite) {
    // signbit is needed here because -0.0 == 0.0 is true; a minus zero would show up only later,
    // as a text such as "-0.00".
    EXPECT_FALSE(std::signbit(RoundTo(2, -0.001)));
    EXPECT_FALSE(std::signbit(RoundTo(2, -0.0)));
    // NaN equals nothing, itself included, so this comparison passes only if a real zero comes
    // back. The infinity below is likewise answered with 0, not passed on.
    EXPECT_EQ(0.0, RoundTo(2, std::nan("")));
    EXPECT_EQ(0.0, RoundTo(2, HUGE_VAL));
}

TEST(VariantRound, EachPlaceAndTheFirmDecimals) {
    SettingsGuard guard;
    // The comma text is read as a number first and then rounded: "0,25" → 0.25 → 0.3, the half
    // going away from zero.
    EXPECT_DOUBLE_EQ(0.3, VariantRound1("0,25"));
    EXPECT_DOUBLE_EQ(1.01, VariantRound2(1.005));
    EXPECT_DOUBLE_EQ(1.001, VariantRound3("1.0005"));
    EXPECT_DOUBLE_EQ(4.3216, VariantRound4("4,32155"));
    EXPECT_DOUBLE_EQ(0.123457, VariantRound6(0.1234565));
    EXPECT_DOUBLE_EQ(0.0, VariantRound2(QVariant()));
    // The firm decimals are read at the call, not fixed beforehand: the same 1.23456 gives 1.2346
    // with 4 decimals here and 1.23 once the setting is 2.
    SalePriceDecimals = 4;
    PurchasePriceDecimals = 6;
    EXPECT_DOUBLE_EQ(1.2346, VariantRoundSale(1.23456));
    EXPECT_DOUBLE_EQ(1.234568, VariantRoundPurchase(1.2345675));
    SalePriceDecimals = 2;
    EXPECT_DOUBLE_EQ(1.23, VariantRoundSale(1.23456));
}

TEST(VariantRound0, HalvesGoToTheEvenNeighbour) {
    // Ties go to the even whole number, unlike RoundTo: 2.5 gives 2 here but RoundTo(0, 2.5) gives
    // 3. Only exact halves are affected, so 2.6 still gives 3. Swapping one function for the other
    // changes results at each half below an odd number.
    const std::pair<double, double> cases[] = {{2.5, 2.0},   {3.5, 4.0},   {0.5, 0.0}, {1.5, 2.0},
                                               {-2.5, -2.0}, {-3.5, -4.0}, {2.6, 3.0}, {-0.4, 0.0}};
    for (auto [x, expected] : cases) EXPECT_DOUBLE_EQ(expected, VariantRound0(x)) << x;
    EXPECT_DOUBLE_EQ(2.0, VariantRound0("2,5"));
    // The table's comparison cannot tell -0.0 from 0.0, so the sign of the rounded -0.4 is checked
    // apart.
    EXPECT_FALSE(std::signbit(VariantRound0(-0.4)));
}

// ---- reading numbers ---------------------------------------------------------------------------

TEST(VariantToFloat, ReadsTextsWithAnyDecimalMarkAndNoBlanks) {
    struct Case {
        QVariant v;
        double expected;
    };
    // Blanks and no-break spaces are dropped, and comma, dot and backquote each serve as the
    // decimal mark. A text with two marks, such as "1.234,56", is refused whole and gives 0, not
    // the leading 1.234. 0 therefore stands for empty, unreadable and a true zero alike. The last
    // row, 2 to the 40th, would not survive a detour through a 32-bit int.
    const Case cases[] = {
        {QVariant(), 0.0},
        {QString(), 0.0},
        {"", 0.0},
        {"  ", 0.0},
        {"abc", 0.0},
        {"12,5", 12.5},
        {"12.5", 12.5},
        {"12`5", 12.5},
        {" 1 234,50 ", 1234.5},
        {"1" + NB + "234,50", 1234.5},
        {"-0,75", -0.75},
        {"1.234,56", 0.0},
        {"1e3", 1000.0},
        {"inf", 0.0},
        {"-", 0.0},
        {42, 42.0},
        {2.25, 2.25},
        {qint64(1) << 40, 1099511627776.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(c.expected, VariantToFloat(c.v)) << c.v.toString().toStdString();
}

TEST(ParseTypedNumber, TakesOnlyANumberInThePolishFormat) {
    // The optional separates a refused text from a typed zero, a difference that VariantToFloat
    // cannot express.
    struct Case {
        QString text;
        std::optional<double> expected;  // nullopt: refused
    };
    // A dot followed by exactly three digits is ambiguous when one to three digits stand before
    // it: "1.000" and "12.500" could be thousands, so they are refused. "0.500" passes because no
    // group starts with a lone 0, "1234.567" because a first group has at most three digits, and
    // "4.1234" because four digits are no group. Exponents and the backquote, which VariantToFloat
    // accepts, are refused here.
    const Case cases[] = {
        // empty and blank read as 0
        {"", 0.0},
        {"   ", 0.0},
        // plain, comma decimals, blanks around
        {"12", 12.0},
        {"12,5", 12.5},
        {" 3,6600 ", 3.66},
        {",5", 0.5},
        {"12,", 12.0},
        {"0", 0.0},
        // grouping by single blanks or no-break spaces, groups of three after the first
        {"1 234,56", 1234.56},
        {"1" + NB + "234" + NB + "567,1", 1234567.1},
        {"12 345", 12345.0},
        {"12 34", std::nullopt},
        {"1234 567", std::nullopt},
        {"1  234", std::nullopt},
        {"1 234 ,5", std::nullopt},
        {"1 2345", std::nullopt},
        // negatives
        {"-0,75", -0.75},
        {"-1 000", -1000.0},
        {"-0", 0.0},
        {"-", std::nullopt},
        {"- 5", std::nullopt},
        {"--5", std::nullopt},
        {"+5", std::nullopt},
        {"5-", std::nullopt},
        // the dot as the decimal mark, unless it could be a thousands mark
        {"12.5", 12.5},
        {"4.1234", 4.1234},
        {"0.500", 0.5},
        {"1234.567", 1234.567},
        {"1.000", std::nullopt},
        {"12.500", std::nullopt},
        {"1.234,56", std::nullopt},
        {"1,234.56", std::nullopt},
        // garbage
        {"abc", std::nullopt},
        {"9x,5", std::nullopt},
        {"12a", std::nullopt},
        {"5%", std::nullopt},
        {"1,2,3", std::nullopt},
        {"1e3", std::nullopt},
        {"12`5", std::nullopt},
        {",", std::nullopt},
        {"\u0661\u0662", std::nullopt},  // digits of another script
        // no more than a column keeps
        {"999999999999999999999", std::nullopt},
        {"999 999 999 999,999", 999999999999.999},
        {"-999 999 999 999,999", -999999999999.999},
        {"1 000 000 000 000", std::nullopt},
        {"1000000000000,5", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<double> got = ParseTypedNumber(c.text);
        // ASSERT leaves the test on a mismatch, so the next line can dereference both optionals
        // whenever got has a value. For refused rows both are empty and the comparison is skipped.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.text.toStdString();
        if (got) EXPECT_DOUBLE_EQ(*got, *c.expected) << c.text.toStdString();
    }
    // Every display text the program writes reads back.
    for (double v : {0.0, 1234.5, -98765.4321, 0.005})
        for (const QString& t : {FormatAmount(v), FormatGrouped4(v), FormatQuantity(v),
                                 FormatGrouped0(v), FormatFixedDisplay(v)})
            EXPECT_TRUE(ParseTypedNumber(t).has_value()) << t.toStdString();
    // Whole numbers.
    EXPECT_EQ(ParseTypedWhole("1 000"), std::optional<qint64>(1000));
    // A fraction made of zeros still counts as whole, while "14,5" below is refused instead of
    // being rounded to 14 or 15.
    EXPECT_EQ(ParseTypedWhole("14,00"), std::optional<qint64>(14));
    EXPECT_EQ(ParseTypedWhole(""), std::optional<qint64>(0));
    EXPECT_FALSE(ParseTypedWhole("14,5").has_value());
    EXPECT_FALSE(ParseTypedWhole("x").has_value());
}

TEST(ToHomeCurrency, CountsTheUnitsTheRateIsQuotedFor) {
    // 10 000 HUF at 1,0366 and at 3,6600 per 100 forints; EUR per one unit; a rate of 0 is 1.
    EXPECT_DOUBLE_EQ(RoundTo(2, ToHomeCurrency(10000, 1.0366, 100)), 103.66);
    // The rate is for 100 units, so the amount is 10000 * 3.66 / 100 = 366. Leaving out the
    // division would make it a hundred times too large.
    EXPECT_DOUBLE_EQ(RoundTo(2, ToHomeCurrency(10000, 3.66, 100)), 366.0);
    // 250 * 4.3215 = 1080.375, a half at the third decimal. The caller does the rounding through
    // RoundTo, which gives 1080.38.
    EXPECT_DOUBLE_EQ(RoundTo(2, ToHomeCurrency(250, 4.3215, 1)), 1080.38);
    EXPECT_DOUBLE_EQ(ToHomeCurrency(250, 4.3215, 0), ToHomeCurrency(250, 4.3215, 1));
    // A zero rate leaves the amount as it is instead of wiping it out to 0.
    EXPECT_DOUBLE_EQ(ToHomeCurrency(80, 0, 1), 80.0);
    // 2.7123 / 100 keeps all six decimals; cut to the four decimals of a rate it would be 0.0271.
    EXPECT_DOUBLE_EQ(RatePerUnit(2.7123, 100), 0.027123);
}

TEST(RateUnits, OldRowsWithoutUnitsCountOne) {
    EXPECT_EQ(RateUnits(100), 100);
    EXPECT_EQ(RateUnits(1), 1);
    EXPECT_EQ(RateUnits(0), 1);    // rows written before the units were kept
    EXPECT_EQ(RateUnits(-5), 1);
    // NaN fails each ordered comparison, and turning NaN or 1e300 into an int is undefined in C++,
    // so both have to be caught before the conversion and fall back to 1.
    EXPECT_EQ(RateUnits(std::nan("")), 1);
    EXPECT_EQ(RateUnits(1e300), 1);
}

TEST(VariantToFloat, ReadsBackEveryDisplayText) {
    SettingsGuard guard;
    // RoundTo handles 1, 2, 3, 4 and 6 places and treats other counts as whole numbers, so the
    // settings used here are among those it supports.
    SalePriceDecimals = 4;
    PurchasePriceDecimals = 6;
    TrimQuantityZeros = true;
    // Display texts drop digits, so each one is compared with x rounded to that format's decimals,
    // not with x itself. 98765.4321 as a quantity reads back as 98765.432, as an amount as
    // 98765.43. Negative and grouped values are included so that the minus sign and the no-break
    // spaces make the round trip too.
    for (double x : {0.0, 1.0, -1234567.891, 98765.4321, 0.125, -0.5, 1e9 + 0.25}) {
        EXPECT_DOUBLE_EQ(RoundTo(2, x), VariantToFloat(FormatAmount(x))) << x;
        EXPECT_DOUBLE_EQ(RoundTo(3, x), VariantToFloat(FormatQuantity(x))) << x;
        EXPECT_DOUBLE_EQ(RoundTo(4, x), VariantToFloat(FormatSalePrice(x))) << x;
        EXPECT_DOUBLE_EQ(RoundTo(6, x), VariantToFloat(FormatPurchasePrice(x))) << x;
        EXPECT_DOUBLE_EQ(RoundTo(0, x), VariantToFloat(FormatGrouped0(x))) << x;
        EXPECT_DOUBLE_EQ(RoundTo(1, x), VariantToFloat(FormatGrouped1(x))) << x;
        EXPECT_DOUBLE_EQ(RoundTo(4, x), VariantToFloat(FormatGrouped4(x))) << x;
        EXPECT_DOUBLE_EQ(RoundTo(2, x), VariantToFloat(FormatFixedDisplay(x))) << x;
        EXPECT_DOUBLE_EQ(RoundTo(3, x), VariantToFloat(FormatFixed3(x))) << x;
    }
}

TEST(VariantToInt, RoundsNumbersAndNumberTextsElseZero) {
    struct Case {
        QVariant v;
        int expected;
    };
    // Halves follow VariantRound0 and go to the even neighbour: "2,5" gives 2 and 3.5 gives 4. A
    // value beyond the int range stops at the largest int, as 1e12 does, instead of wrapping
    // round.
    const Case cases[] = {
        {QVariant(), 0},    {"", 0},      {"-", 0},     {" ", 0},     {"abc", 0},
        {"12", 12},         {"-12", -12}, {"12,6", 13}, {"12.4", 12}, {"2,5", 2},
        {3.5, 4},           {-2.6, -3},   {7, 7},       {true, 1},    {"1" + NB + "000", 1000},
        {1e12, 2147483647},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, VariantToInt(c.v)) << c.v.toString().toStdString();
}

// ---- texts -------------------------------------------------------------------------------------

TEST(VariantToStr, QuotesBecomeBackquotesAndNumbersReadThePolishWay) {
    EXPECT_EQ("", VariantToStr(QVariant()));
    EXPECT_EQ("", VariantToStr(QVariant(QMetaType(QMetaType::QString))));  // a Null field
    // VariantToStr turns both the apostrophe and the double quote into a backquote.
    // VariantToStrApos on the next line changes only the apostrophe, so a text inside double
    // quotes keeps them.
    EXPECT_EQ("O`Brien `x`", VariantToStr("O'Brien \"x\""));
    EXPECT_EQ("O`Brien \"x\"", VariantToStrApos("O'Brien \"x\""));
    EXPECT_EQ("12", VariantToStr(12));
    EXPECT_EQ("1,5", VariantToStr(1.5));
    // 0.1 + 0.2 is 0.30000000000000004 in binary; writing 15 significant digits hides the tail and
    // leaves "0,3".
    EXPECT_EQ("0,3", VariantToStr(0.1 + 0.2));
    // Numbers are written without a thousands separator here, unlike in the Format functions.
    EXPECT_EQ("-1234,5", VariantToStr(-1234.5));
    EXPECT_EQ("05.03.2024", VariantToStr(QDate(2024, 3, 5)));
    EXPECT_EQ("a`b", VariantToTrimmedStr("  a'b \t"));
    EXPECT_EQ("", VariantToTrimmedStr("   "));
}

TEST(VariantToStrFlat, ApostrophesAndCharactersBelowTwentyBecomeBlanks) {
    // Each character is replaced one for one and runs are not joined: \r, \n and \t become three
    // blanks, and the closing apostrophe becomes the trailing one. Double quotes stay.
    EXPECT_EQ("Ala   ma \"kota\" ", VariantToStrFlat("Ala\r\n\tma \"kota\"'"));
    // The limit is decimal 20, not hexadecimal: code 20 is kept though it is still a control
    // character, and code 19 on the next line becomes a blank.
    EXPECT_EQ(QString(QChar(20)) + "x", VariantToStrFlat(QString(QChar(20)) + "x"));
    EXPECT_EQ(" x", VariantToStrFlat(QString(QChar(19)) + "x"));
}

// ---- SQL number texts --------------------------------------------------------------------------

TEST(SqlNumberTexts, DecimalPointOrCommaAndZeroForWhatIsNoNumber) {
    struct Case {
        QVariant v;
        const char* sql;
        const char* comma;
    };
    // A readable text keeps its own digits, so "12,50" stays "12.50" with its last zero, while the
    // number 1.25 is written in its shortest form. Group separators are dropped. What cannot be
    // read becomes "0", so the result is a number text for each row.
    const Case cases[] = {
        {QVariant(), "0", "0"},   {"", "0", "0"},
        {"abc", "0", "0"},        {"12,50", "12.50", "12,50"},
        {"12.5", "12.5", "12,5"}, {"1" + NB + "234,5", "1234.5", "1234,5"},
        {1.25, "1.25", "1,25"},   {-3, "-3", "-3"},
        {"1.234,5", "0", "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.sql, VariantToSqlNumber(c.v)) << c.v.toString().toStdString();
        EXPECT_EQ(c.comma, VariantToCommaNumber(c.v)) << c.v.toString().toStdString();
    }
}

// The number texts are Qt's own for every magnitude: 15 significant digits (ties, which Qt rounds
// away from zero, among them: 2.5 units of the 15th digit, a 17-digit sum), and the fixed decimals
// of the rounded values, over a sweep of values from a millionth to beyond a quadrillion.
TEST(SqlNumberTexts, NumbersReadAsQtWritesThem) {
    QList<double> values{0.0, -0.0, 1e-5, 1e-4, 0.1 + 0.2, 1e15, 1e16, 123456789012345.0,
                         69487219498389.25, 425376186266332.5, 1.0000000000000025, 0.125, -2.5,
                         4.5e13, 4.5e11 + 0.125, 1e300, 5e-324};
    // The fixed seed makes the sweep the same on each run, so a failing value can be reproduced.
    // The step relies on unsigned 64-bit arithmetic wrapping round, which C++ defines.
    quint64 seed = 7;
    for (int i = 0; i < 200000; ++i) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        // The top 53 bits fill the mantissa of a double exactly, giving a value from 0 up to but
        // not including 1.
        const double unit = double(seed >> 11) / double(1ull << 53);
        // Subtracting 0.3 makes roughly three values in ten negative, and the power of ten runs
        // from -6 to 17.
        double v = (unit - 0.3) * std::pow(10.0, int(seed % 24) - 6);
        // Every third value is brought to two decimals, like an amount of money, and every fifth
        // below to eighths. Eighths are exact in binary, so values such as 0.125 are true ties at
        // two decimals.
        if (i % 3 == 0) v = std::round(v * 100) / 100;
        if (i % 5 == 0) v = std::round(v * 8) / 8;
        values << v;
    }
    for (const double v : values) {
        // ASSERT stops at the first difference; with over 200000 values, EXPECT could flood the
        // log with repeated failures.
        ASSERT_EQ(QString::number(v, 'g', 15).replace('.', ','), VariantToCommaNumber(v)) << v;
        QString four = QString::number(RoundTo(4, v), 'f', 4), two = QString::number(RoundTo(2, v), 'f', 2);
        // The fixed texts carry no minus sign on a zero, so the reference text loses it as well
        // before the comparison.
        if (four == "-0.0000") four = "0.0000";
        if (two == "-0.00") two = "0.00";
        ASSERT_EQ(four, SqlFixed4(v)) << v;
        ASSERT_EQ(two, SqlFixed2(v)) << v;
    }
}

TEST(SqlFixed, ExactDecimalsWithAPoint) {
    // The caller pads with literal zeros: three decimals and nine zeros make twelve, as do the two
    // decimals and ten zeros of the price below. A change in the decimals of either function would
    // alter the length of the exported text.
    EXPECT_EQ("2.000000000000", SqlFixed3(2) + "000000000");       // export quantity
    EXPECT_EQ("12.500000000000", SqlFixed2(12.5) + "0000000000");  // export price
    // The text is read through its no-break spaces and then rounded: 1234567.005 → 1234567.01.
    EXPECT_EQ("1234567.01", SqlFixed2b("1" + NB + "234" + NB + "567,005"));
    EXPECT_EQ("0.00", SqlFixed2b(QVariant()));
    EXPECT_EQ("0.0000", SqlFixed4(""));
    EXPECT_EQ("4.3216", SqlFixed4(4.32155));
    EXPECT_EQ("-0.29", SqlFixed2(-0.285));
    EXPECT_EQ("0.00", SqlFixed2(-0.001));
}

TEST(SqlRound2, ShortestFormWithAPoint) {
    // The value is rounded to two places and then written without padding. The text "7,00" becomes
    // "7" here, whereas VariantToSqlNumber keeps the zeros of a text.
    const std::pair<QVariant, const char*> cases[] = {{23, "23"},        {8.5, "8.5"},
                                                      {0.285, "0.29"},   {"7,00", "7"},
                                                      {QVariant(), "0"}, {-0.5, "-0.5"}};
    for (const auto& [v, expected] : cases) EXPECT_EQ(expected, SqlRound2(v));
}

// ---- display texts -----------------------------------------------------------------------------

TEST(FormatAmount, TwoDecimalsWithGroupsAndLooseTextReading) {
    struct Case {
        QVariant v;
        QString expected;
    };
    // Reading is looser than in VariantToFloat: trailing signs and units are ignored, and when
    // both marks occur the last one is the decimal mark, so "1.234,56" and "1,234.56" both give
    // 1234.56. Text without a number comes back unchanged. Rounding precedes grouping, so 999.999
    // gains a thousands separator.
    const Case cases[] = {
        {QVariant(), "0,00"},
        {"", "0,00"},
        {0.23, "0,23"},
        {1.005, "1,01"},
        {1234.5, "1" + NB + "234,50"},
        {-1234567.891, "-1" + NB + "234" + NB + "567,89"},
        {-0.001, "0,00"},
        {999.999, "1" + NB + "000,00"},
        {"12,5%", "12,50"},
        {"1.234,56", "1" + NB + "234,56"},
        {"1,234.56", "1" + NB + "234,56"},
        {"1 234,5 zł", "1" + NB + "234,50"},
        {"abc", "abc"},
        {"-", "-"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, FormatAmount(c.v)) << c.v.toString().toStdString();
}

TEST(FormatQuantity, WholeNumbersBareFractionsWithThreeDecimals) {
    SettingsGuard guard;
    struct Case {
        QVariant v;
        QString trimmed, untrimmed;
    };
    // Whether a value is whole is decided after rounding to three decimals: 1.0004 rounds to 1.000
    // and shows as "1" under either setting. The setting matters only for fractions, where 1.5 is
    // "1,5" or "1,500".
    const Case cases[] = {
        {QVariant(), "0", "0"},
        {"", "0", "0"},
        {2, "2", "2"},
        {1.5, "1,5", "1,500"},
        {1.25, "1,25", "1,250"},
        {1.125, "1,125", "1,125"},
        {1.0004, "1", "1"},
        {0.0005, "0,001", "0,001"},
        {1500, "1" + NB + "500", "1" + NB + "500"},
        {-2.5, "-2,5", "-2,500"},
        {"3,10", "3,1", "3,100"},
    };
    for (const Case& c : cases) {
        // Both settings are tried on the same value one after the other, which also shows that the
        // flag is read at each call.
        TrimQuantityZeros = true;
        EXPECT_EQ(c.trimmed, FormatQuantity(c.v)) << c.v.toString().toStdString();
        TrimQuantityZeros = false;
        EXPECT_EQ(c.untrimmed, FormatQuantity(c.v)) << c.v.toString().toStdString();
    }
}

TEST(FormatPrices, FollowTheFirmDecimals) {
    SettingsGuard guard;
    SalePriceDecimals = 4;
    PurchasePriceDecimals = 2;
    EXPECT_EQ("1" + NB + "234,5679", FormatSalePrice(1234.56789));
    // An empty price is shown as a zero with the full number of firm decimals, not as a bare "0".
    EXPECT_EQ("0,0000", FormatSalePrice(QVariant()));
    EXPECT_EQ("1" + NB + "234,57", FormatPurchasePrice(1234.56789));
    PurchasePriceDecimals = 6;
    EXPECT_EQ("0,123457", FormatPurchasePrice("0,1234565"));
}

TEST(FormatGrouped, ZeroOneAndFourDecimals) {
    EXPECT_EQ("0", FormatGrouped0(QVariant()));
    // The half goes away from zero, 12345.5 → 12346, as with RoundTo and not to the even neighbour
    // as with VariantRound0.
    EXPECT_EQ("12" + NB + "346", FormatGrouped0(12345.5));
    EXPECT_EQ("-3", FormatGrouped0(-2.5));
    EXPECT_EQ("n/a", FormatGrouped0("n/a"));
    EXPECT_EQ("0,0", FormatGrouped1(QVariant()));
    EXPECT_EQ("12,5", FormatGrouped1("12,45"));
    EXPECT_EQ("4,3215", FormatGrouped4(4.32148));
    EXPECT_EQ("1" + NB + "000,0000", FormatGrouped4(1000));
}

TEST(FormatFixed, NoGroupsAndTheirEmptyAndUnreadableForms) {
    EXPECT_EQ("1234,57", FormatFixedDisplay(1234.567));
    EXPECT_EQ("0,00", FormatFixedDisplay(QVariant()));
    EXPECT_EQ("x1", FormatFixedDisplay("x1"));
    EXPECT_EQ("1234.57", SqlFixedDisplay("1" + NB + "234,567"));
    // Here the two forms part: the display form hands back unreadable text as it is, while the SQL
    // form has to yield a number and answers 0.00.
    EXPECT_EQ("0.00", SqlFixedDisplay("x1"));
    EXPECT_EQ("0,00", FormatFixed3(QVariant()));  // empty: DisplayDecimals decimals
    // The dot is taken as a thousands mark because a comma follows it: 1234.5678 → "1234,568". The
    // group itself is not written back.
    EXPECT_EQ("1234,568", FormatFixed3("1.234,5678"));
    EXPECT_EQ("2,000", FormatFixed3(2));
    EXPECT_EQ("12,500", FormatFixed3("12,5 kg"));
    EXPECT_EQ("brak", FormatFixed3("brak"));
}

// ---- rates and discounts -----------------------------------------------------------------------

TEST(ParseRate4, WholePartPlusFourDecimalDigits) {
    // The part after the comma is read as a count of ten-thousandths: "4,3215" is 4 + 3215 /
    // 10000, and "3,1" is 3 + 1 / 10000 = 3.0001. Callers must supply all four digits to get the
    // usual decimal value. An unreadable part counts as 0 on its own, and without a comma the
    // whole text must be a whole number, so "4.3215" gives 0.
    const std::pair<const char*, double> cases[] = {
        {"4,3215", 4.3215}, {"4", 4.0}, {"0,0123", 0.0123}, {"x,5000", 0.5},
        {"4,abc", 4.0},     {"", 0.0},  {"4.3215", 0.0},    {"3,1", 3.0001}};
    for (auto [text, expected] : cases) EXPECT_DOUBLE_EQ(expected, ParseRate4(text)) << text;
}

TEST(Rates, RateOrOneDiscountAndProportion) {
    SettingsGuard guard;
    PurchasePriceDecimals = 2;  // the rate keeps its 4 decimals whatever the purchase decimals
    EXPECT_DOUBLE_EQ(4.3216, RateOrOne(4.32155));
    EXPECT_DOUBLE_EQ(1.0, RateOrOne(0.0));
    EXPECT_DOUBLE_EQ(0.875, DiscountFactor(12.5));
    // The factor is rounded to two places before it is applied: 0.875 becomes 0.88, so 100 gives
    // 88 and not 87.5. DiscountFactor above returns it unrounded.
    EXPECT_DOUBLE_EQ(88.0, ApplyDiscount2(100.0, 12.5));  // the factor 0.88
    EXPECT_DOUBLE_EQ(45.0, ApplyDiscount2(50.0, 10.0));
    EXPECT_DOUBLE_EQ(-88.0, ApplyDiscount2(-100.0, 12.5));
    // The result is 10 * 60 / 3; dividing 10 by 3 in whole numbers first would give 180. A zero
    // divisor, tried below, answers 0.
    EXPECT_EQ(200, RoundProportion(10, 3, 60));
    EXPECT_EQ(7, RoundProportion(7, 3, 3));
    EXPECT_EQ(19, RoundProportion(10, 31, 60));  // 19.35 cut toward zero
    EXPECT_EQ(0, RoundProportion(10, 0, 60));
    EXPECT_EQ(-19, RoundProportion(-10, 31, 60));
    EXPECT_TRUE(SameAmount(10.0, 10.0098));
    EXPECT_TRUE(SameAmount(-5.0, -5.009));
    // In binary 10.01 - 10.0 comes out just under 0.01, so a plain test for a difference below
    // 0.01 would call these two equal.
    EXPECT_FALSE(SameAmount(10.0, 10.01));
}

// ---- VAT ---------------------------------------------------------------------------------------

TEST(Vat, ConversionsRoundToTheirPlaces) {
    SettingsGuard guard;
    SalePriceDecimals = 4;
    PurchasePriceDecimals = 6;
    EXPECT_DOUBLE_EQ(123.0, GrossFromNet2(100, 23));
    EXPECT_DOUBLE_EQ(100.0, NetFromGross2(123, 23));
    // 10 / 1.23 = 8.1300813..., cut to 8.13 here, 8.1301 with the four sale decimals and 8.130081
    // with the six purchase decimals.
    EXPECT_DOUBLE_EQ(8.13, NetFromGross2(10, 23));
    EXPECT_DOUBLE_EQ(81.300813, NetFromGross6(100, 23));
    EXPECT_DOUBLE_EQ(1.2346, GrossFromNetSale(1.00375, 23));
    EXPECT_DOUBLE_EQ(8.1301, NetFromGrossSale(10, 23));
    EXPECT_DOUBLE_EQ(10.8, GrossFromNetPurchase(10, 8));
    EXPECT_DOUBLE_EQ(8.130081, NetFromGrossPurchase(10, 23));
    // The rate comes first in this function, unlike in its neighbours: 10 / 1.08 = 9.259259. With
    // the arguments swapped it would be 8 / 1.10, about 7.27.
    EXPECT_DOUBLE_EQ(9.259259, NetFromGrossIntRate(8, 10));
    EXPECT_DOUBLE_EQ(23.0, VatFromNet(100, 23));
    EXPECT_DOUBLE_EQ(23.0, VatFromGross(123, 23));
    // The tax is taken out of the gross: 10 * 8 / 108 = 0.7407 → 0.74, not 8 percent of 10.
    EXPECT_DOUBLE_EQ(0.74, VatFromGross(10, 8));
    EXPECT_DOUBLE_EQ(-23.0, VatFromNet(-100, 23));
    EXPECT_DOUBLE_EQ(0.0, VatFromGross(0, 23));
}

// ---- margins -----------------------------------------------------------------------------------

TEST(Margins, PercentsAndPricesOfTheGoodsCardAndTheLineEditor) {
    SettingsGuard guard;
    SalePriceDecimals = 2;
    // The margin is a share of the price, so the cost is divided: 10 / (1 - 0.50) = 20. The markup
    // of the same pair is a share of the cost, (20 - 10) / 10 = 100 percent.
    EXPECT_DOUBLE_EQ(20.0, PriceFromMargin(10, 50));  // cost 10, margin 50 → net 20
    EXPECT_DOUBLE_EQ(100.0, MarkupPercent(20, 10));   // … markup 100
    EXPECT_DOUBLE_EQ(50.0, MarginPercent(20, 10));
    // At 100 the divisor 1 - 1 is zero, so the cost is returned as it is; MarginAmount(90, 100)
    // below is 0 for the same reason.
    EXPECT_DOUBLE_EQ(10.0, PriceFromMargin(10, 100));  // a margin of exactly 100 changes nothing
    EXPECT_DOUBLE_EQ(100.0, PriceFromMargin(90, 10));  // price 90 after 10 % discount → 100
    // The second argument is a percent, not a cost: 90 / (1 - 0.10) = 100, and 100 - 90 = 10.
    EXPECT_DOUBLE_EQ(10.0, MarginAmount(90, 10));
    EXPECT_DOUBLE_EQ(0.0, MarginAmount(90, 100));
    EXPECT_DOUBLE_EQ(33.33, MarginPercent(15, 10));
    EXPECT_DOUBLE_EQ(0.0, MarginPercent(0, 10));
    EXPECT_DOUBLE_EQ(0.0, MarkupPercent(0, 10));
    EXPECT_DOUBLE_EQ(0.0, MarkupPercent(20, 0));
    EXPECT_DOUBLE_EQ(-50.0, MarkupPercent(5, 10));
}

TEST(ProfitPercent, FollowsTheFirmBasisAndGuardsItsDivisions) {
    SettingsGuard guard;
    struct Case {
        int basis;
        const char* kind;
        double cost, price, rate, expected;
    };
    // The price is multiplied by the rate before it is compared: 25 * 4 = 100 against a cost of 80
    // gives 20 / 80 = 25 percent. The price check precedes the cost check, so a row with neither
    // gives 0 and not 100. The last row expects -20 / 120 as an unrounded percent and shows that
    // an empty kind is calculated like "R".
    const Case cases[] = {
        {0, "R", 80, 100, 1, 25.0},  // markup on cost
        {1, "R", 80, 100, 1, 20.0},  // margin on the price
        {0, "R", 80, 25, 4, 25.0},   // price in a currency at rate 4
        {0, "R", 80, 100, 0, 25.0},  // a rate of 0 counts as 1
        {0, "P", 80, 100, 1, 0.0},   // receipt lines have none
        {0, "R", 0, 100, 1, 100.0},  // no cost
        {0, "R", 0, 0, 1, 0.0},      // no price beats no cost
        {1, "R", 80, 0, 1, 0.0},     // no price
        {1, "R", 80, -5, 1, 0.0},    // negative price
        {0, "", 120, 100, 1, -100.0 / 6.0},
    };
    for (const Case& c : cases) {
        ProfitabilityBasis = c.basis;
        EXPECT_DOUBLE_EQ(c.expected, ProfitPercent(c.kind, c.cost, c.price, c.rate))
            << c.basis << " " << c.kind << " " << c.cost << " " << c.price << " " << c.rate;
    }
}

TEST(PriceFromProfitPercent, InvertsProfitPercentOnEitherBasis) {
    SettingsGuard guard;
    ProfitabilityBasis = 1;
    // On basis 1 the cost is divided, 80 / (1 - 0.20) = 100; a margin of 100 would divide by zero,
    // so the next line gets the cost back.
    EXPECT_DOUBLE_EQ(100.0, PriceFromProfitPercent(80, 20, 1));
    EXPECT_DOUBLE_EQ(80.0, PriceFromProfitPercent(80, 100, 1));
    ProfitabilityBasis = 0;
    EXPECT_DOUBLE_EQ(100.0, PriceFromProfitPercent(80, 25, 1));
    // On basis 0 the cost is raised, 80 * 1.25 = 100, then divided by the rate of 4 to give the
    // price in the currency. A rate of 0 counts as 1, as in ProfitPercent.
    EXPECT_DOUBLE_EQ(25.0, PriceFromProfitPercent(80, 25, 4));
    EXPECT_DOUBLE_EQ(100.0, PriceFromProfitPercent(80, 25, 0));
}

}  // namespace
}  // namespace trovela
