/*
 * Builds record keys, codes and file names padded with random hexadecimal digits, and works out or
 * verifies check digits. TRecordIdSource::Next is the only part that keeps state: under a mutex it
 * remembers the last time used and the suffixes given for it, and NewRecordId runs the whole
 * process through one such source. The check-digit functions keep no state and work through the
 * number character by character, so its length is not bound by an integer type; NrbCheckDigits and
 * IsValidIban share Mod97.
 */
#include "core/Ids.h"

#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QSet>
#include <QTimeZone>

namespace trovela {

namespace {

constexpr int kRandomValues = 254;  // each random byte is below 254
constexpr int kSuffixes = kRandomValues * kRandomValues;

QString Hex2(int v) { return QString::number(v, 16).toUpper().rightJustified(2, '0'); }

bool IsAsciiAlnum(QChar c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

QString WithoutBlanks(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (QChar c : s)
        if (!c.isSpace()) out += c;
    return out;
}

// Remainder modulo 97 of a long number written as digits, letters counting 10 (A) to 35 (Z).
int Mod97(const QString& s) {
    // The text must already be digits and capitals A to Z. A letter stands for two decimal digits,
    // hence the factor 100: "PL" gives 25, then 2521 mod 97 = 96. Reducing at each step keeps r
    // below 97, so it cannot overflow.
    int r = 0;
    for (QChar c : s) {
        if (c >= '0' && c <= '9') {
            r = (r * 10 + (c.unicode() - '0')) % 97;
        } else {
            const int v = c.unicode() - 'A' + 10;
            r = (r * 100 + v) % 97;
        }
    }
    return r;
}

bool AllDigits(const QString& s) {
    for (QChar c : s)
        if (c < '0' || c > '9') return false;
    return !s.isEmpty();
}

}  // namespace

QString RandomHexSuffix() {
    auto* rng = QRandomGenerator::global();
    return Hex2(int(rng->bounded(kRandomValues))) + Hex2(int(rng->bounded(kRandomValues)));
}

// The keys handed out in the current millisecond, by prefix, and the last wall-clock time used.
struct TRecordIdSource::State {
    QMutex mutex;
    QDateTime lastWall;
    QString stamp;
    // Each set holds a pair of random bytes a, b as a * 254 + b. As b is below 254, different
    // pairs give different numbers: 10 and 63 (0A3F) are 2603.
    QHash<QString, QSet<int>> used;
};

TRecordIdSource::TRecordIdSource() : d_(std::make_unique<State>()) {}
TRecordIdSource::~TRecordIdSource() = default;

QString TRecordIdSource::Next(const QString& prefix, const QDateTime& now) {
    const QString head = WithoutBlanks(prefix);
    // Wall-clock time as the key shows it, compared as such (so that the repeated hour at the end
    // of summer time does not count as later).
    QDateTime wall(now.date(), now.time(), Qt::UTC);
    QMutexLocker lock(&d_->mutex);
    if (d_->lastWall.isValid() && wall < d_->lastWall) wall = d_->lastWall;
    for (;;) {
        const QString stamp = wall.toString(QStringLiteral("yyMMdd.HHmmss.zzz"));
        // A new stamp makes the old suffixes worthless for all prefixes at once. Clearing them is
        // sound only because the time never goes back to an earlier stamp.
        if (stamp != d_->stamp) {
            d_->stamp = stamp;
            d_->used.clear();
        }
        d_->lastWall = wall;
        QSet<int>& used = d_->used[head];
        // With all 64516 suffixes of this prefix and millisecond given out, the draw below would
        // never end, so the key moves to the next millisecond, which then becomes the last time
        // used.
        if (used.size() >= kSuffixes) {
            wall = wall.addMSecs(1);
            continue;
        }
        auto* rng = QRandomGenerator::global();
        int a, b;
        do {
            a = int(rng->bounded(kRandomValues));
            b = int(rng->bounded(kRandomValues));
        } while (used.contains(a * kRandomValues + b));
        used.insert(a * kRandomValues + b);
        return head + '.' + stamp + Hex2(a) + Hex2(b);
    }
}

QString NewRecordId(const QString& prefix) {
    static TRecordIdSource source;
    return source.Next(prefix, QDateTime::currentDateTime());
}

QString MakeCode(const QString& text) {
    QString code;
    for (QChar c : text)
        if (IsAsciiAlnum(c)) code += c;
    if (code.isEmpty()) return 'A' + RandomHexSuffix();
    // The length is tested before the four digits are added: "AB1" becomes 7 characters long,
    // "ABCDE" stays as it is.
    if (code.size() < 5) code += RandomHexSuffix();
    return code;
}

QString CleanFileName(const QString& text) {
    QString name;
    for (QChar c : text)
        if (IsAsciiAlnum(c) || c == ' ' || c == '.' || c == '-' || c == '_') name += c;
    return name.isEmpty() ? 'A' + RandomHexSuffix() : name;
}

bool IsValidNip(const QString& text) {
    QString d;
    for (QChar c : text)
        if (c >= '0' && c <= '9') d += c;
    if (d.size() != 10) return false;
    static const int weights[9] = {6, 5, 7, 2, 3, 4, 5, 6, 7};
    int sum = 0;
    for (int i = 0; i < 9; ++i) sum += (d.at(i).unicode() - '0') * weights[i];
    // A remainder of 10 equals no single digit, so such numbers fail. For 1234563218 the sum is
    // 118, 118 mod 11 = 8, and the tenth digit is 8.
    return sum % 11 == d.at(9).unicode() - '0';
}

QString NrbCheckDigits(const QString& digits24) {
    const QString d = WithoutBlanks(digits24);
    if (d.size() != 24 || !AllDigits(d)) return {};
    // "252100" is "PL00" in digits, the country code with empty check digits moved to the end. The
    // result lies between 2 and 98, so it may need the leading zero.
    return QString::number(98 - Mod97(d + QStringLiteral("252100"))).rightJustified(2, '0');
}

bool IsValidIban(const QString& account) {
    QString s = WithoutBlanks(account).toUpper();
    if (s.size() == 26 && AllDigits(s)) s.prepend(QStringLiteral("PL"));
    if (s.size() < 15 || s.size() > 34) return false;
    // isLetter also accepts letters outside ASCII; the loop below turns those down before Mod97
    // sees them.
    if (!s.at(0).isLetter() || !s.at(1).isLetter() || !AllDigits(s.mid(2, 2))) return false;
    for (QChar c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return Mod97(s.mid(4) + s.left(4)) == 1;
}

QString Ean13CheckDigit(const QString& digits12) {
    if (digits12.size() != 12 || !AllDigits(digits12)) return {};
    int sum = 0;
    for (int i = 0; i < 12; ++i) sum += (digits12.at(i).unicode() - '0') * (i % 2 ? 3 : 1);
    // The outer modulo turns 10 into 0. For 590123412345 the sum is 83, so the digit is 7.
    return QString::number((10 - sum % 10) % 10);
}

}  // namespace trovela
