// Amounts in words: the Polish words with their plural forms, the currency and grosze part, and
// the digit-by-digit words of the foreign printouts.
#include <gtest/gtest.h>

#include "core/Words.h"

namespace trovela {
namespace {

TEST(PolishNumberWords, UnitsTeensTensHundredsAndGroupForms) {
    // The group noun follows Polish plural rules: one takes "tysiąc", endings in 2 to 4 take
    // "tysiące", the rest "tysięcy". The teens are the exception, so 12000 and 112000 take
    // "tysięcy" although 22000 takes "tysiące". A group of zeros is left out altogether: 2000001
    // goes straight from millions to "jeden".
    const std::pair<qint64, const char*> cases[] = {
        {0, "zero"},
        {1, "jeden"},
        {11, "jedenaście"},
        {15, "piętnaście"},
        {20, "dwadzieścia"},
        {42, "czterdzieści dwa"},
        {100, "sto"},
        {215, "dwieście piętnaście"},
        {999, "dziewięćset dziewięćdziesiąt dziewięć"},
        {1000, "jeden tysiąc"},
        {1001, "jeden tysiąc jeden"},
        {2000, "dwa tysiące"},
        {5000, "pięć tysięcy"},
        {12000, "dwanaście tysięcy"},
        {22000, "dwadzieścia dwa tysiące"},
        {112000, "sto dwanaście tysięcy"},
        {125000, "sto dwadzieścia pięć tysięcy"},
        {1000000, "jeden milion"},
        {3000000, "trzy miliony"},
        {2000001, "dwa miliony jeden"},
        {15000000, "piętnaście milionów"},
        {1000000000, "jeden miliard"},
        {1234567891,
         "jeden miliard dwieście trzydzieści cztery miliony pięćset sześćdziesiąt "
         "siedem tysięcy osiemset dziewięćdziesiąt jeden"},
    };
    for (auto [n, expected] : cases) EXPECT_EQ(expected, PolishNumberWords(n)) << n;
}

TEST(AmountInWords, WholePartInWordsCurrencyAndFraction) {
    struct Case {
        const char* currency;
        double amount;
        const char* expected;
    };
    // "PLN" is printed as "zł" and other codes stand as given; an empty one leaves two blanks in a
    // row. Rounding comes before the split into whole part and fraction, so 99.999 becomes "sto"
    // with 00/100 and not 99 with 100/100. The fraction always has two digits in these rows.
    const Case cases[] = {
        {"PLN", 1234.50, "jeden tysiąc dwieście trzydzieści cztery zł i 50/100"},  // cash deposit
        {"zł", 1234.5, "jeden tysiąc dwieście trzydzieści cztery zł i 50/100"},
        {"PLN", 0.0, "zero zł i 00/100"},  // a VAT total of 0
        {"PLN", 0.07, "zero zł i 07/100"},
        {"EUR", 21.99, "dwadzieścia jeden EUR i 99/100"},
        {"PLN", -150.25, "sto pięćdziesiąt zł i 25/100"},  // the absolute amount
        {"PLN", 1.005, "jeden zł i 01/100"},               // rounded to the grosz first
        {"PLN", 99.999, "sto zł i 00/100"},
        {"", 3, "trzy  i 00/100"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, AmountInWords(c.currency, c.amount)) << c.amount;
}

TEST(AmountInDigitWords, DigitWordsOfEachPrintLanguage) {
    // The position in this array is the language number passed to the function, so the order must
    // not change. Entries 2 and 5 are both German on purpose of the numbering: two language
    // numbers share the same words.
    const char* expected[] = {
        "jeden*zero*dwa*trzy*cztery*pięć*sześć*siedem*osiem*dziewięć 50/100",
        "one*zero*two*three*four*five*six*seven*eight*nine 50/100",
        "eins*null*zwei*drei*vier*fünf*sechs*sieben*acht*neun 50/100",
        "un*zéro*deux*trois*quatre*cinq*six*sept*huit*neuf 50/100",
        "uno*zero*due*tre*quattro*cinque*sei*sette*otto*nove 50/100",
        "eins*null*zwei*drei*vier*fünf*sechs*sieben*acht*neun 50/100",
        "uno*cero*dos*tres*cuatro*cinco*seis*siete*ocho*nueve 50/100",
        "jedna*nula*dvě*tři*čtyři*pět*šest*sedm*osm*devět 50/100",
        "jeden*nula*dva*tri*štyri*päť*šesť*sedem*osem*deväť 50/100",
    };
    // 1023456789 contains each digit once, so one amount checks all ten words of a language.
    for (int language = 0; language <= 8; ++language)
        EXPECT_EQ(expected[language], AmountInDigitWords(language, 1023456789.50)) << language;
}

TEST(AmountInDigitWords, RoundingZeroAndAnUnknownLanguage) {
    EXPECT_EQ("jeden*dwa*trzy*cztery 50/100", AmountInDigitWords(0, 1234.5));
    EXPECT_EQ("zero 00/100", AmountInDigitWords(1, 0.0));
    EXPECT_EQ("one 01/100", AmountInDigitWords(1, 1.005));
    // Rounding to 10.00 happens before the digits are taken, so the result gains a digit:
    // "one*zero", not "nine".
    EXPECT_EQ("one*zero 00/100", AmountInDigitWords(1, 9.999));
    EXPECT_EQ("four*two 10/100", AmountInDigitWords(1, -42.1));
    // A number past either end of the table, 9 or -1, falls back to the Polish words of language 0
    // instead of reading outside it.
    EXPECT_EQ("cztery*dwa 10/100", AmountInDigitWords(9, 42.1));
    EXPECT_EQ("cztery*dwa 10/100", AmountInDigitWords(-1, 42.1));
}

}  // namespace
}  // namespace trovela
