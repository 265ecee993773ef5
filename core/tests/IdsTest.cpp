// Record identifiers, codes from names, and check digits of tax numbers, accounts and bar codes.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>

#include "core/Ids.h"

namespace trovela {
namespace {

// The groups are the prefix without dots, the date and time down to milliseconds, and two bytes of
// upper-case hex that tell apart keys of the same moment.
const QRegularExpression kIdShape(R"(^([^.]*)\.(\d{6}\.\d{6}\.\d{3})([0-9A-F]{2})([0-9A-F]{2})$)");

TEST(NewRecordId, ShapeOfTheKey) {
    TRecordIdSource ids;
    // The spaces of the prefix are dropped, and 31 January 2024, 14:23:05.087 becomes
    // 240131.142305.087.
    const QString id = ids.Next(" O F ", QDateTime(QDate(2024, 1, 31), QTime(14, 23, 5, 87)));
    const auto m = kIdShape.match(id);
    ASSERT_TRUE(m.hasMatch()) << id.toStdString();
    EXPECT_EQ(m.captured(1), "OF");
    EXPECT_EQ(m.captured(2), "240131.142305.087");
    // Each byte takes 254 values, 0 to 253, so one prefix has 254 * 254 = 64516 keys in a
    // millisecond; ExhaustedMillisecondMovesOn counts on this.
    EXPECT_LT(m.captured(3).toInt(nullptr, 16), 254);
    EXPECT_LT(m.captured(4).toInt(nullptr, 16), 254);
    const auto now = kIdShape.match(NewRecordId("F"));
    ASSERT_TRUE(now.hasMatch());
    EXPECT_EQ(now.captured(1), "F");
    // Midnight may pass between making the key and reading the date here, so a key dated yesterday
    // is accepted too.
    EXPECT_TRUE(now.captured(2).startsWith(QDate::currentDate().toString("yyMMdd")) ||
                now.captured(2).startsWith(QDate::currentDate().addDays(-1).toString("yyMMdd")));
}

TEST(NewRecordId, NoKeyTwiceInOneMillisecond) {
    TRecordIdSource source;
    const QDateTime at(QDate(2025, 3, 1), QTime(8, 0, 0, 1));
    QSet<QString> ids;
    // Far more keys than the random part would give without collisions in one millisecond.
    for (int i = 0; i < 5000; ++i) ids.insert(source.Next("S", at));
    EXPECT_EQ(ids.size(), 5000);
    // Other prefixes have their own random parts.
    EXPECT_TRUE(source.Next("SP", at).startsWith("SP.250301.080000.001"));
}

TEST(NewRecordId, TimeNeverGoesBack) {
    TRecordIdSource source;
    const QDateTime later(QDate(2025, 10, 26), QTime(2, 30, 0, 0));
    const QString first = source.Next("E", later);
    // The clock goes back an hour (end of summer time): the keys keep the later time.
    const QString second = source.Next("E", later.addSecs(-3600));
    // The time part stays at the later moment, so the random part alone has to keep the two keys
    // apart.
    EXPECT_EQ(kIdShape.match(second).captured(2), kIdShape.match(first).captured(2));
    EXPECT_NE(first, second);
    // One millisecond past the kept time is enough for the keys to follow the clock again.
    EXPECT_EQ(kIdShape.match(source.Next("E", later.addMSecs(1))).captured(2), "251026.023000.001");
}

TEST(NewRecordId, ExhaustedMillisecondMovesOn) {
    TRecordIdSource source;
    const QDateTime at(QDate(2025, 5, 5), QTime(5, 5, 5, 5));
    QSet<QString> ids;
    const int all = 254 * 254;
    // The first 64516 keys use up millisecond 005 and the last three borrow 006. The source then
    // stays there, though it is still asked for 005.
    for (int i = 0; i < all + 3; ++i) ids.insert(source.Next("X", at));
    EXPECT_EQ(ids.size(), all + 3);
    EXPECT_EQ(kIdShape.match(source.Next("X", at)).captured(2), "250505.050505.006");
}

TEST(Codes, MakeCode) {
    // Only unaccented letters and digits survive; spaces and dots go.
    EXPECT_EQ(MakeCode("Firma ABC Sp. z o.o."), "FirmaABCSpzoo");
    EXPECT_EQ(MakeCode("Abcde"), "Abcde");
    // "Ą-b 1" leaves just "b1", too short to tell names apart, so four hex digits are added; the
    // five letters of "Abcde" above are enough without them.
    const QRegularExpression shortCode(R"(^b1[0-9A-F]{4}$)");
    EXPECT_TRUE(shortCode.match(MakeCode(QString::fromUtf8("Ą-b 1"))).hasMatch());
    // When nothing usable is left, "A" stands in front of the digits, so a code is never empty.
    const QRegularExpression empty(R"(^A[0-9A-F]{4}$)");
    EXPECT_TRUE(empty.match(MakeCode("")).hasMatch());
    EXPECT_TRUE(empty.match(MakeCode(QString::fromUtf8("łóść"))).hasMatch());
}

TEST(Codes, CleanFileName) {
    // Unlike in a code, spaces, dots, dashes and underscores stay; quotes, slashes and accented
    // letters go, so "Żak" becomes "ak".
    EXPECT_EQ(CleanFileName(QString::fromUtf8("Hurtownia \"Żak\" s.c./2024")),
              "Hurtownia ak s.c.2024");
    EXPECT_EQ(CleanFileName("a_b-c.txt"), "a_b-c.txt");
    EXPECT_TRUE(QRegularExpression(R"(^A[0-9A-F]{4}$)").match(CleanFileName("")).hasMatch());
    EXPECT_TRUE(QRegularExpression(R"(^A[0-9A-F]{4}$)").match(CleanFileName("/\\:")).hasMatch());
}

TEST(CheckDigits, Nip) {
    // Spaces, dashes and a leading PL are ignored. For 7740001454 the weights 6, 5, 7, 2, 3, 4, 5,
    // 6, 7 give 42 + 35 + 28 + 5 + 24 + 35 = 169, and 169 mod 11 = 4 matches the last digit. For
    // 1234567890 the sum is 230, which leaves 10.
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {"7740001454", true},  {"526-025-02-74", true}, {"PL 526 025 02 74", true},
        {"1132853869", true},  {"5250007313", true},    {"7740001455", false},
        {"774000145", false},  {"77400014540", false},  {"", false},
        {"1234567890", false},  // weighted sum gives 10: no tenth digit can match
        {"0000000000", true},   // passes the weighted check as the rule stands
    };
    for (const Case& c : cases) EXPECT_EQ(IsValidNip(c.text), c.valid) << c.text;
}

TEST(CheckDigits, NrbAndIban) {
    // A real account: PL61 1090 1014 0000 0712 1981 2874.
    EXPECT_EQ(NrbCheckDigits("1090 1014 0000 0712 1981 2874"), "61");
    EXPECT_EQ(NrbCheckDigits("109010140000071219812874"), "61");
    // A base of 23 or 25 digits, or one with a letter, gets an empty text instead of check digits.
    EXPECT_EQ(NrbCheckDigits("10901014000007121981287"), "");
    EXPECT_EQ(NrbCheckDigits("1090101400000712198128745"), "");
    EXPECT_EQ(NrbCheckDigits("10901014000007121981287X"), "");
    // The check digits of a base found with them make a valid IBAN.
    const QString base = "105000997603123456789123";
    EXPECT_TRUE(IsValidIban(NrbCheckDigits(base) + base));

    // Letters inside the account count too, as in the GB number, and the same number one character
    // short fails. Spaces and lower case are accepted, dashes are not.
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {"PL61109010140000071219812874", true},
        {"61 1090 1014 0000 0712 1981 2874", true},  // 26 digits: "PL" in front
        {"pl61 1090 1014 0000 0712 1981 2874", true},
        {"PL61109010140000071219812875", false},
        {"62109010140000071219812874", false},
        {"DE89370400440532013000", true},
        {"GB82WEST12345698765432", true},
        {"GB82WEST1234569876543", false},
        {"", false},
        {"PL", false},
        {"PL61-1090-1014-0000-0712-1981-2874", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsValidIban(c.text), c.valid) << c.text;
}

TEST(CheckDigits, Ean13) {
    // Digits are weighted 1 and 3 in turn: 590123412345 gives 17 + 3 * 22 = 83, and 7 more reach
    // 90. The card number sums to 60, already a multiple of ten, so its digit is 0 and not 10.
    // Input other than exactly 12 digits gives an empty text.
    struct Case {
        const char* digits;
        const char* check;
    } cases[] = {
        {"590123412345", "7"},
        {"400638133393", "1"},
        {"978020137962", "4"},
        {"000001234567", "0"},  // a loyalty card number after "00000"
        {"500000000000", "5"},
        {"59012341234", ""},
        {"5901234123457", ""},
        {"59012341234a", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Ean13CheckDigit(c.digits), c.check) << c.digits;
}

}  // namespace
}  // namespace trovela
