/*
 * Spells an amount either as a Polish numeral or digit by digit from a language table. Both amount
 * functions start with SplitAmount, so they share the rounding, the dropped sign and the upper
 * limit, and both end with the cents as two digits over 100. For the numeral, the whole part is
 * cut into groups of three digits, each spelled by AppendHundreds and followed by the scale noun
 * GroupForm picks. The only shared data are constant tables, so calls need no order.
 */
#include "core/Words.h"

#include <QStringList>
#include <cmath>

#include "core/Values.h"

namespace trovela {

namespace {

const char* const kUnits[] = {"",     "jeden", "dwa",    "trzy",  "cztery",
                              "pięć", "sześć", "siedem", "osiem", "dziewięć"};
const char* const kTeens[] = {"dziesięć",    "jedenaście",    "dwanaście",  "trzynaście",
                              "czternaście", "piętnaście",    "szesnaście", "siedemnaście",
                              "osiemnaście", "dziewiętnaście"};
// Indexed by the tens digit; entries 0 and 1 only hold the place, as 10 to 19 come from kTeens.
const char* const kTens[] = {"",
                             "",
                             "dwadzieścia",
                             "trzydzieści",
                             "czterdzieści",
                             "pięćdziesiąt",
                             "sześćdziesiąt",
                             "siedemdziesiąt",
                             "osiemdziesiąt",
                             "dziewięćdziesiąt"};
const char* const kHundreds[] = {"",        "sto",      "dwieście",  "trzysta",  "czterysta",
                                 "pięćset", "sześćset", "siedemset", "osiemset", "dziewięćset"};

// Singular, plural after 2-4, plural after 5 and more, for each power of a thousand.
const char* const kGroups[][3] = {
    {"tysiąc", "tysiące", "tysięcy"},     {"milion", "miliony", "milionów"},
    {"miliard", "miliardy", "miliardów"}, {"bilion", "biliony", "bilionów"},
    {"biliard", "biliardy", "biliardów"}, {"trylion", "tryliony", "trylionów"},
};

// 1..999 in words.
void AppendHundreds(QStringList& words, int n) {
    const int h = n / 100, t = (n / 10) % 10, u = n % 10;
    if (h > 0) words << QString::fromUtf8(kHundreds[h]);
    // The teens word already covers the unit: 215 gives "dwieście piętnaście", and going on would
    // add "pięć" as well.
    if (t == 1) {
        words << QString::fromUtf8(kTeens[u]);
        return;
    }
    if (t > 1) words << QString::fromUtf8(kTens[t]);
    if (u > 0) words << QString::fromUtf8(kUnits[u]);
}

// Level 0 is the thousands. The last two digits matter too: 22 takes "tysiące", but 12 and 112
// take "tysięcy", as does 21, since only exactly 1 is singular.
const char* GroupForm(int level, int n) {
    const char* const* forms = kGroups[level];
    if (n == 1) return forms[0];
    const int u = n % 10, t = n % 100;
    if (u >= 2 && u <= 4 && (t < 12 || t > 14)) return forms[1];
    return forms[2];
}

// The row number is the language index callers pass, so inserting or reordering rows would change
// the language printed.
const char* const kDigitWords[][10] = {
    {"zero", "jeden", "dwa", "trzy", "cztery", "pięć", "sześć", "siedem", "osiem", "dziewięć"},
    {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"},
    {"null", "eins", "zwei", "drei", "vier", "fünf", "sechs", "sieben", "acht", "neun"},
    {"zéro", "un", "deux", "trois", "quatre", "cinq", "six", "sept", "huit", "neuf"},
    {"zero", "uno", "due", "tre", "quattro", "cinque", "sei", "sette", "otto", "nove"},
    {"null", "eins", "zwei", "drei", "vier", "fünf", "sechs", "sieben", "acht", "neun"},
    {"cero", "uno", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve"},
    {"nula", "jedna", "dvě", "tři", "čtyři", "pět", "šest", "sedm", "osm", "devět"},
    {"nula", "jeden", "dva", "tri", "štyri", "päť", "šesť", "sedem", "osem", "deväť"},
};
constexpr int kLanguages = int(sizeof(kDigitWords) / sizeof(kDigitWords[0]));

// The absolute amount rounded to 2 decimals, as whole units and cents.
void SplitAmount(double amount, qint64* whole, int* cents) {
    double a = RoundTo(2, std::fabs(amount));
    if (a > 9.0e15) a = 9.0e15;  // beyond what an amount can be; keeps the arithmetic exact
    // Rounds rather than truncates, because the product can fall just short: 1.15 * 100 is
    // 114.99999999999999 in a double. The limit above keeps the total within qint64.
    const qint64 all = std::llround(a * 100.0);
    *whole = all / 100;
    *cents = int(all % 100);
}

QString TwoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

}  // namespace

QString PolishNumberWords(qint64 n) {
    if (n < 0) n = -n;
    // Zero would leave no groups and give an empty text.
    if (n == 0) return QStringLiteral("zero");
    QList<int> groups;  // least significant first
    while (n > 0) {
        groups << int(n % 1000);
        n /= 1000;
    }
    QStringList words;
    for (qsizetype level = groups.size() - 1; level >= 0; --level) {
        const int g = groups[level];
        // An empty group gets no noun either: 1000005 is "jeden milion pięć", without "tysięcy".
        if (g == 0) continue;
        AppendHundreds(words, g);
        // kGroups starts at the thousands, hence the minus one. A qint64 has at most seven groups,
        // so its six rows suffice.
        if (level > 0) words << QString::fromUtf8(GroupForm(int(level) - 1, g));
    }
    return words.join(u' ');
}

QString AmountInWords(const QString& currency, double amount) {
    qint64 whole = 0;
    int cents = 0;
    SplitAmount(amount, &whole, &cents);
    const QString shown = currency == u"PLN" ? QStringLiteral("zł") : currency;
    return PolishNumberWords(whole) + u' ' + shown + QStringLiteral(" i ") + TwoDigits(cents) +
           QStringLiteral("/100");
}

QString AmountInDigitWords(int language, double amount) {
    if (language < 0 || language >= kLanguages) language = 0;
    qint64 whole = 0;
    int cents = 0;
    SplitAmount(amount, &whole, &cents);
    QStringList words;
    // SplitAmount gives no negative whole part, so there is no minus sign, whose digitValue of -1
    // would index before the row.
    for (QChar c : QString::number(whole))
        words << QString::fromUtf8(kDigitWords[language][c.digitValue()]);
    return words.join(u'*') + u' ' + TwoDigits(cents) + QStringLiteral("/100");
}

}  // namespace trovela
