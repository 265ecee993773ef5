// Tagged texts, marked parts, padding and cleaning, the kind vocabulary and the colour texts.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/Globals.h"
#include "core/Texts.h"

namespace trovela {
namespace {

// An empty value still writes both tags, so the name stays in the text, and a flag is spelled out
// as T or N in either state.
TEST(TaggedText, MakeTagAndFlagTag) {
    EXPECT_EQ(MakeTag("T", "K1"), "<K1>T</K1>");
    EXPECT_EQ(MakeTag("", "RR"), "<RR></RR>");
    EXPECT_EQ(MakeFlagTag(true, "RR"), "<RR>T</RR>");
    EXPECT_EQ(MakeFlagTag(false, "RR"), "<RR>N</RR>");
}

// The name is matched without regard to case in the opening tag, the closing tag and the name
// asked for. The closing tag is sought after the opening one, so in "</A><A>v</A>" the stray first
// tag is passed over. A missing or half-open tag and an empty pair both give "", so the result
// can't tell them apart. The value comes back as it stands, with entities such as &amp; not
// decoded.
TEST(TaggedText, GetTagValueIgnoresCaseAndLeavesTheText) {
    struct Case {
        QString text, name, value;
    } cases[] = {
        {"<K1>T</K1><K2>N</K2>", "K2", "N"},
        {"<k1>T</K1>", "K1", "T"},
        {"<K1>T</k1>", "k1", "T"},
        {"<A>1</A><A>2</A>", "A", "1"},    // the first pair
        {"<A>x", "A", ""},                 // no closing tag
        {"x</A>", "A", ""},                // no opening tag
        {"</A><A>v</A>", "A", "v"},        // a closing tag before the opening one
        {"<AB>1</AB><A>2</A>", "A", "2"},  // the name is matched whole
        {"<A></A>", "A", ""},
        {"<NAZ>Łódź &amp; Co</NAZ>", "naz", "Łódź &amp; Co"},
    };
    for (const Case& c : cases) {
        const QString before = c.text;
        EXPECT_EQ(GetTagValue(c.text, c.name), c.value) << c.text.toStdString();
        EXPECT_EQ(c.text, before);
    }
}

// Each take cuts the tags along with the value and joins what is left, so the parts can be taken
// in any order until the record is empty.
TEST(TaggedText, TakeTagValueIsCaseSensitiveAndRemovesThePair) {
    QString rec = "<KOD>A1</KOD><IL>3</IL><NAZ>x</NAZ>";
    EXPECT_EQ(TakeTagValue(rec, "IL"), "3");
    EXPECT_EQ(rec, "<KOD>A1</KOD><NAZ>x</NAZ>");
    EXPECT_EQ(TakeTagValue(rec, "kod"), "");  // case counts
    EXPECT_EQ(rec, "<KOD>A1</KOD><NAZ>x</NAZ>");
    EXPECT_EQ(TakeTagValue(rec, "KOD"), "A1");
    EXPECT_EQ(TakeTagValue(rec, "NAZ"), "x");
    EXPECT_EQ(rec, "");
    // Without a closing tag nothing is taken and the text stays whole, unlike CutTextBetween,
    // which empties such a remainder.
    QString open = "<A>no end";
    EXPECT_EQ(TakeTagValue(open, "A"), "");
    EXPECT_EQ(open, "<A>no end");
}

TEST(TaggedText, AppendTagReplacesEveryEarlierValue) {
    EXPECT_EQ(AppendTag("", "K1", "T"), "<K1>T</K1>");
    // The new pair goes to the end and not into the old one's place: K1 stood before K2 and is
    // written after it.
    EXPECT_EQ(AppendTag("<K1>N</K1><K2>T</K2>", "K1", "T"), "<K2>T</K2><K1>T</K1>");
    // Written once in another case and twice: all taken out, so the new value reads back.
    const QString s = AppendTag("<k1>N</k1>x<K1>M</K1>", "K1", "T");
    EXPECT_EQ(s, "x<K1>T</K1>");
    EXPECT_EQ(GetTagValue(s, "K1"), "T");
}

// Here the marks are passed whole, brackets included, and need not be tags. The end mark is the
// first one after the start, so "a[b]c]" gives "b" and not "b]c".
TEST(MarkedParts, TextBetweenAndReplaceBetween) {
    EXPECT_EQ(TextBetween("<DR>T</DR><NP>N</NP>", "<NP>", "</NP>"), "N");
    EXPECT_EQ(TextBetween("a[b]c]", "[", "]"), "b");
    EXPECT_EQ(TextBetween("]a[b", "[", "]"), "");               // the end must follow the start
    EXPECT_EQ(TextBetween("<np>N</np>", "<NP>", "</NP>"), "");  // case counts

    // The marks themselves stay and only the text between them changes. With either mark missing
    // the text comes back unchanged, and the new value is not added.
    EXPECT_EQ(ReplaceBetween("<RC>1</RC><X>", "3", "<RC>", "</RC>"), "<RC>3</RC><X>");
    EXPECT_EQ(ReplaceBetween("<NP>old</NP>", "", "<NP>", "</NP>"), "<NP></NP>");
    EXPECT_EQ(ReplaceBetween("<NP>old", "new", "<NP>", "</NP>"), "<NP>old");
    EXPECT_EQ(ReplaceBetween("old</NP>", "new", "<NP>", "</NP>"), "old</NP>");
}

// The walk must be steered by the list and not by the value cut, since the empty third ID gives ""
// while F.3 is still to come. It ends because each cut shortens the list.
TEST(MarkedParts, CutTextBetweenWalksAnIdList) {
    QString list = "<ID>F.1</ID><ID>F.2</ID><ID></ID><ID>F.3</ID>";
    QStringList ids;
    while (!list.isEmpty()) ids << CutTextBetween(list, "<ID>", "</ID>");
    EXPECT_EQ(ids, (QStringList{"F.1", "F.2", "", "F.3"}));

    // Text around the marked part stays; a remainder without a marked part ends the walk.
    QString mixed = "x<ID>a</ID>y<ID>b";
    EXPECT_EQ(CutTextBetween(mixed, "<ID>", "</ID>"), "a");
    EXPECT_EQ(mixed, "xy<ID>b");
    // No whole pair is left in "xy<ID>b", so the call returns "" and empties the text. Were the
    // remainder kept, a loop running until the list is empty would never end.
    EXPECT_EQ(CutTextBetween(mixed, "<ID>", "</ID>"), "");
    EXPECT_EQ(mixed, "");

    // This form hands back the value and the remainder separately, so the source can be a
    // constant.
    QString value, rest;
    CutTextBetween("<ID>1</ID><ID>2</ID>", "<ID>", "</ID>", value, rest);
    EXPECT_EQ(value, "1");
    EXPECT_EQ(rest, "<ID>2</ID>");
}

TEST(MarkedParts, ReplaceFirst) {
    EXPECT_EQ(ReplaceFirst("$SYMB$ i $SYMB$", "$SYMB$", "FV"), "FV i $SYMB$");
    EXPECT_EQ(ReplaceFirst("abc", "x", "y"), "abc");
    // An empty search text must change nothing. A plain search finds it at position 0, which would
    // put "y" in front.
    EXPECT_EQ(ReplaceFirst("abc", "", "y"), "abc");
}

// The width given to PadZeros is a minimum: "1234" is not cut to 3. An empty text is filled with
// zeros there, but PadTwoDigits leaves it empty.
TEST(Cleaning, PaddingAndLines) {
    EXPECT_EQ(PadZeros("7", 3), "007");
    EXPECT_EQ(PadZeros("1234", 3), "1234");
    EXPECT_EQ(PadZeros("", 2), "00");
    EXPECT_EQ(PadTwoDigits("5"), "05");
    EXPECT_EQ(PadTwoDigits("12"), "12");
    EXPECT_EQ(PadTwoDigits(""), "");
    EXPECT_EQ(FirstLine("a\r\nb"), "a");
    EXPECT_EQ(FirstLine("a\nb"), "a");
    EXPECT_EQ(FirstLine("a\rb"), "a");
    EXPECT_EQ(FirstLine("\nb"), "");
    EXPECT_EQ(FirstLine(""), "");
    // CR and LF each become a space, hence the two spaces between a and b, and the no-break space
    // (0xA0) becomes a plain one.
    EXPECT_EQ(LineBreaksToSpaces(QString("a\r\nb") + QChar(0xA0) + "c"), "a  b c");
}

TEST(Cleaning, CharactersAndMarkup) {
    EXPECT_EQ(RemoveChar("1 234 567", " "), "1234567");
    EXPECT_EQ(RemoveChar("a-b-c", "-x"), "abc");  // the first character counts
    EXPECT_EQ(RemoveChar("abc", ""), "abc");
    // An empty text has no non-digit, so a false result alone does not mean that there is a number
    // to read.
    EXPECT_FALSE(HasNonDigit(""));
    EXPECT_FALSE(HasNonDigit("0123456789"));
    EXPECT_TRUE(HasNonDigit("12a"));
    EXPECT_TRUE(HasNonDigit("12 3"));
    EXPECT_TRUE(HasNonDigit(QString::fromUtf8("١٢")));  // digits of other scripts are not 0..9
    EXPECT_EQ(StripHtmlTags("<b>Faktura</b> <FONT COLOR=\"#FF0000\">1</FONT>"), "Faktura 1");
    // A "<" with no ">" after it is kept as text.
    EXPECT_EQ(StripHtmlTags("a < b"), "a < b");
    EXPECT_EQ(StripHtmlTags("<>x"), "x");
}

TEST(Cleaning, SplitToStringList) {
    EXPECT_EQ(SplitToStringList("a;b;c", ';'), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(SplitToStringList("a;;b", ';'), (QStringList{"a", "", "b"}));
    // A separator closes an item and does not open the next, so "a;b;" has two items, ";" has one
    // empty item and "" has none.
    EXPECT_EQ(SplitToStringList("a;b;", ';'), (QStringList{"a", "b"}));
    EXPECT_EQ(SplitToStringList(";", ';'), (QStringList{""}));
    EXPECT_TRUE(SplitToStringList("", ';').isEmpty());
    // The form filling a given list drops what the list held before.
    QStringList l{"old"};
    SplitToStringList(l, "x|y", '|');
    EXPECT_EQ(l, (QStringList{"x", "y"}));
}

TEST(Cleaning, StripDiacriticsAndAsciiCase) {
    // The line break is dropped too: the two expected literals join into one text with nothing
    // between them. Only Polish letters are replaced here, so the ü below stays.
    EXPECT_EQ(StripDiacritics(QString::fromUtf8("Zażółć gęślą jaźń\r\nŁÓDŹ ĄĆĘŃŚŻ")),
              "Zazolc gesla jazn"
              "LODZ ACENSZ");
    EXPECT_EQ(StripDiacritics(QString::fromUtf8("Müller")), QString::fromUtf8("Müller"));
    EXPECT_TRUE(SameTextAscii("szt", "SZT"));
    EXPECT_FALSE(SameTextAscii(QString::fromUtf8("łódź"), QString::fromUtf8("ŁÓDŹ")));
    // Only k/K and d/D differ in case here; Ł, ó and ź are the same on both sides. In the pair
    // above ł and Ł differ, which is enough to make the texts unequal.
    EXPECT_TRUE(SameTextAscii(QString::fromUtf8("kŁódź"), QString::fromUtf8("KŁóDź")));
    EXPECT_FALSE(SameTextAscii("ab", "abc"));
}

TEST(Vocabulary, DocKinds) {
    const QStringList& names = DocKindNames();
    EXPECT_EQ(names.at(0), "Faktura VAT");
    EXPECT_EQ(names.at(1), "Faktura Pro-forma");
    EXPECT_EQ(names.at(8), "Rachunek");
    EXPECT_EQ(names.at(9), "Paragon");
    EXPECT_EQ(names.size(), DocKindCodes().size());
    // A copy, because removeDuplicates changes the list it is called on; it returns the number of
    // entries removed, so 0 means that no code repeats.
    QStringList codes = DocKindCodes();
    EXPECT_EQ(codes.removeDuplicates(), 0);

    // Case and a trailing space are ignored, as "vat " shows. An unknown or empty code is named as
    // a VAT invoice, so the name does not reveal a bad code.
    struct Case {
        QString code, name;
    } cases[] = {
        {"VAT", "Faktura VAT"},
        {"PRO", "Faktura Pro-forma"},
        {"RAC", "Rachunek"},
        {"RA", "Rachunek"},  // the register symbol of bills
        {"PAR", "Paragon"},
        {"KOR", QString::fromUtf8("Faktura Korygująca")},
        {"KRR", QString::fromUtf8("Rachunek Korygujący")},
        {"EXU", "Faktura Exportowa (WDT)"},
        {"vat ", "Faktura VAT"},
        {"XYZ", "Faktura VAT"},
        {"", "Faktura VAT"},
    };
    for (const Case& c : cases) EXPECT_EQ(DocKindName(c.code), c.name) << c.code.toStdString();
}

// Codes out of range and unknown texts fall back to the first kind, R or 0. The index can also be
// read from the digit "1", not just from "P".
TEST(Vocabulary, IdKindsPriceLevelsStatusesAndRowColours) {
    EXPECT_EQ(IdKindCode(0), "R");
    EXPECT_EQ(IdKindCode(1), "P");
    EXPECT_EQ(IdKindCode(2), "D");
    EXPECT_EQ(IdKindCode(-1), "R");
    EXPECT_EQ(IdKindIndex("D"), 2);
    EXPECT_EQ(IdKindIndex("P"), 1);
    EXPECT_EQ(IdKindIndex("1"), 1);
    EXPECT_EQ(IdKindIndex("R"), 0);
    EXPECT_EQ(IdKindIndex(""), 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(IdKindIndex(IdKindCode(i)), i);

    // Price levels count from 1 to 4 while client statuses start at 0; outside their range both
    // give an empty name.
    EXPECT_EQ(PriceLevelName(1), PriceLevel1Name);
    EXPECT_EQ(PriceLevelName(4), PriceLevel4Name);
    EXPECT_EQ(PriceLevelName(0), "");
    EXPECT_EQ(PriceLevelName(5), "");
    EXPECT_EQ(PriceLevelNames().size(), 4);

    EXPECT_EQ(ClientStatusName(0), "Aktywny");
    EXPECT_EQ(ClientStatusName(3), "Nieaktywny");
    EXPECT_EQ(ClientStatusName(4), "");

    const QColor fallback(Qt::magenta);
    EXPECT_EQ(RowColourChoice(0, fallback), TextToColour("$00CCFFFF"));
    EXPECT_EQ(RowColourChoice(4, fallback), TextToColour("$00EEFFDD"));
    EXPECT_EQ(RowColourChoice(5, fallback), fallback);
    EXPECT_EQ(RowColourChoice(-1, fallback), fallback);
}

TEST(ColourText, BlueGreenRedOrderBothWays) {
    // The text is $00 followed by blue, green and red: red 00, green 80 and blue FF give FF, 80,
    // 00.
    EXPECT_EQ(ColourToText(QColor(0x00, 0x80, 0xFF)), "$00FF8000");
    EXPECT_EQ(ColourToText(QColor(Qt::red)), "$000000FF");
    EXPECT_EQ(ColourToText(QColor()), "");

    // Short hexadecimal values lack the high digits, so "$FF" is pure red. The "$", "0x" and
    // decimal forms hold red in the lowest byte, but "#FF8040" is read with red first.
    struct Case {
        QString text;
        QColor colour;
    } cases[] = {
        {"$00FF8000", QColor(0x00, 0x80, 0xFF)},  // default footer line colour: orange-blue
        {"$0000FF", QColor(0xFF, 0x00, 0x00)},    {"$FF", QColor(0xFF, 0x00, 0x00)},
        {"15780518", QColor(0xA6, 0xCA, 0xF0)},  // $00F0CAA6 written as a number
        {"0x00BFEFFF", QColor(0xFF, 0xEF, 0xBF)}, {"#FF8040", QColor(0xFF, 0x80, 0x40)},
        {"clRed", QColor(0xFF, 0x00, 0x00)},      {"clSkyBlue", QColor(0xA6, 0xCA, 0xF0)},
        {" clwhite ", QColor(0xFF, 0xFF, 0xFF)},
    };
    for (const Case& c : cases) {
        bool ok = false;
        EXPECT_EQ(TextToColour(c.text, &ok), c.colour) << c.text.toStdString();
        EXPECT_TRUE(ok);
    }
    for (const QString& bad : {QString(), QString("$"), QString("zielony"), QString("$1000000000"),
                               QString("#12"), QString("clNone")}) {
        // The flag starts at the opposite of the expected result, here and in the loop above, so a
        // call that left it unset would fail the check.
        bool ok = true;
        EXPECT_FALSE(TextToColour(bad, &ok).isValid()) << bad.toStdString();
        EXPECT_FALSE(ok);
    }
    EXPECT_TRUE(TextToColour("clBtnFace").isValid());
    // Three different bytes, so a swap of any two channels on the way through "$00563412" would
    // show.
    const QColor c(0x12, 0x34, 0x56);
    EXPECT_EQ(TextToColour(ColourToText(c)), c);
}

}  // namespace
// The order goes by character values and not by the Polish alphabet, so "Łódź" comes after "Zz".
TEST(Order, SortWithoutCaseOrdersAsTheCaseInsensitiveComparison) {
    QStringList texts = {"żaba",  "Zając", "Łódź", "łódź",  "Abc",   "abc", "ABC",   "ab",
                         "",      "a",     "Ćma",  "ćma",   "cma",   "Ä",   "ä",     "ß",
                         "SS",    "śruba", "Śruba 10", "Śruba 2", "ŚRUBA", "Ωmega", "ωmega",
                         "10",    "9",     "a b",  "a-b",   "Été",   "été", "Zz",    "zZ",
                         QString::fromUcs4(U"\U00010400x"), QString::fromUcs4(U"\U00010428X"),
                         "~", "ÿ", "Ÿ"};
    // The reference sort is stable and the lists are compared exactly, so "Abc", "abc" and "ABC",
    // equal without case, must keep their input order in SortWithoutCase as well.
    QStringList expected = texts;
    std::stable_sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    SortWithoutCase(texts);
    EXPECT_EQ(texts, expected);
}

}  // namespace trovela
