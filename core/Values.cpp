/*
 * Turns variants into texts and numbers, rounds them and does the price arithmetic built on both.
 * Texts start from ValueText; numbers come through ReadNumber, or through the more lenient
 * ReadLooseNumber for some display texts. Decimal results then pass RoundTo, and Fixed writes them
 * with the wanted decimals, grouping and decimal mark. Rounding comes before writing because
 * RoundTo's bias decides the halves, and Fixed then has just to spell the result. The price
 * functions work on plain doubles and depend on settings held elsewhere, such as SalePriceDecimals
 * and ProfitabilityBasis.
 */
#include "core/Values.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "core/ColumnBounds.h"
#include "core/Globals.h"

namespace trovela {

namespace {

bool IsNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

// Bool counts as a number, so true reads as 1. A text holding digits does not; it has to be parsed
// by ReadNumber or ReadLooseNumber.
bool IsNumber(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::Char:
        case QMetaType::Double:
        case QMetaType::Float:
            return true;
        default:
            return false;
    }
}

bool IsFloating(const QVariant& v) {
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

// NaN and the infinities become 0, so a numeric variant cannot carry them into the rounding and
// clamping that follow.
double Finite(double x) { return std::isfinite(x) ? x : 0.0; }

// The shortest text that reads back as x ("1.5", "1e-07"), in buf; its length, 0 when x is not
// finite.
std::size_t ShortestText(double x, char (&buf)[32]) {
    // The shortest form of a double takes at most 24 characters, as in "-2.2250738585072014e-308",
    // so 32 are enough.
    if (!std::isfinite(x)) return 0;
    const auto r = std::to_chars(buf, buf + sizeof buf, x);
    return r.ec == std::errc() ? std::size_t(r.ptr - buf) : 0;
}

// The significant digits of such a text (leading zeros left out, trailing ones counted).
int SignificantDigits(std::string_view text) {
    int n = 0;
    bool leading = true;
    for (const char c : text) {
        // The digits of an exponent say nothing about precision: "1e-07" has one significant
        // digit.
        if (c == 'e') break;
        if (c < '0' || c > '9') continue;
        // Zeros before the first other digit are place holders, while later ones count: "0.0105"
        // has three significant digits.
        if (leading && c == '0') continue;
        leading = false;
        ++n;
    }
    return n;
}

// Up to 15 significant digits, "." as the decimal point, no grouping (QString::number's 'g' with
// 15 digits). A number whose shortest text has no more digits than that is that text rounded to
// them, never a tie, and so is written without Qt's formatting; the rest by Qt.
QString GeneralText(double x) {
    // This also catches -0.0, which would otherwise be written with a sign.
    if (x == 0) return QStringLiteral("0");
    char shortest[32];
    const std::size_t n = ShortestText(x, shortest);
    // 0.1 + 0.2 has the shortest text "0.30000000000000004" with 17 digits, so it goes to Qt and
    // comes out as "0.3". 100000 has the shortest text "1e+05", one digit, and is written here as
    // "100000". A value that is not finite gives n = 0 and also goes to Qt.
    if (n > 0 && SignificantDigits(std::string_view(shortest, n)) <= 15) {
        char buf[48];
        const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, 15);
        if (r.ec == std::errc()) return QString::fromLatin1(buf, qsizetype(r.ptr - buf));
    }
    return QString::number(x, 'g', 15);
}

QString FloatText(const QVariant& v) {
    // A float carries about 7 decimal digits. Widened to double and written with 15, 0.1f would
    // show as 0.100000001490116 instead of 0.1.
    if (v.typeId() == QMetaType::Float) return QString::number(double(v.toFloat()), 'g', 7);
    return GeneralText(v.toDouble());
}

// The plain text of a value, before any character is replaced.
QString ValueText(const QVariant& v) {
    if (IsNull(v)) return QString();
    switch (v.typeId()) {
        case QMetaType::QString:
            return v.toString();
        case QMetaType::Bool:
            return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        case QMetaType::Double:
        case QMetaType::Float:
            return FloatText(v).replace(u'.', u',');
        case QMetaType::QDate:
            return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
        case QMetaType::QTime:
            return v.toTime().toString(QStringLiteral("HH:mm:ss"));
        case QMetaType::QDateTime: {
            const QDateTime dt = v.toDateTime();
            // A time of exactly midnight is taken as no time at all, so such a value gives the
            // same text as a plain date.
            if (dt.time() == QTime(0, 0)) return dt.toString(QStringLiteral("dd.MM.yyyy"));
            return dt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        }
        case QMetaType::QByteArray:
            return QString::fromUtf8(v.toByteArray());
        default:
            return v.toString();
    }
}

// Blank, no-break space and narrow no-break space, the characters that may stand between digit
// groups. Tabs are not among them; ParseTypedNumber strips those itself, at the ends only.
bool IsBlank(QChar c) { return c == u' ' || c == QChar(0x00A0) || c == QChar(0x202F); }

QString WithoutBlanks(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (QChar c : s)
        if (!IsBlank(c)) out += c;
    return out;
}

// A number text with "." as the decimal point, as QString::toDouble reads it.
bool ParseCText(const QString& t, double* out) {
    if (t.isEmpty()) return false;
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d)) return false;
    *out = d;
    return true;
}

// The reading of VariantToFloat: blanks out, ",", "." and "`" as the decimal separator.
bool ReadNumber(const QVariant& v, double* out) {
    if (IsNull(v)) return false;
    // Number types skip the text, which would cut them to 15 significant digits.
    if (IsNumber(v)) {
        *out = Finite(v.toDouble());
        return true;
    }
    // "1 234,50" becomes "1234,50" and then "1234.50". "1.234,50" ends up with two dots and is
    // refused; ReadLooseNumber is the one that copes with thousands marks.
    QString t = WithoutBlanks(ValueText(v));
    t.replace(u',', u'.').replace(u'`', u'.');
    return ParseCText(t, out);
}

// The reading of FormatAmount: only digits, "-", "E" and the last "," or "." count.
bool ReadLooseNumber(const QVariant& v, double* out) {
    if (IsNull(v)) return false;
    if (IsNumber(v)) {
        *out = Finite(v.toDouble());
        return true;
    }
    const QString text = ValueText(v);
    // The last separator is taken as the decimal one and earlier ones are dropped. In "1.234,56"
    // it is the comma at index 5, which gives "1234.56".
    qsizetype lastSep = -1;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == u',' || text[i] == u'.') lastSep = i;
    QString t;
    t.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Characters that match no branch vanish, so "5%" reads as 5. A "-" is kept wherever it
        // stands, so "12-34" still fails in ParseCText.
        if (c >= u'0' && c <= u'9')
            t += c;
        else if (c == u'-' || c == u'E' || c == u'e')
            t += c;
        else if (i == lastSep)
            t += u'.';
    }
    return ParseCText(t, out);
}

// The number types whose text is never blank: such a value is never empty and reads as itself.
bool IsPlainNumber(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
            return !v.isNull();
        default:
            return false;
    }
}

bool IsEmptyValue(const QVariant& v) {
    if (IsPlainNumber(v)) return false;  // without writing its text first
    return IsNull(v) || ValueText(v).trimmed().isEmpty();
}

// x with the given decimals as QString::number's 'f' writes it, into buf: written here when x is
// small enough that its shortest text is finer than the last decimal, so that rounding it can only
// meet a tie (which Qt rounds away from zero) where that text ends in the 5 just after it; every
// other case by Qt.
std::size_t FixedDigits(double x, int decimals, std::string& buf) {
    // Indexed by decimals, 0 to 6; one more decimal lowers the limit tenfold. With 2 decimals the
    // limit is 4.5e11, where neighbouring doubles lie about 0.00006 apart, still far finer than
    // 0.01.
    static constexpr double kFinest[] = {4.5e13, 4.5e12, 4.5e11, 4.5e10, 4.5e9, 4.5e8, 4.5e7};
    if (decimals >= 0 && decimals < int(std::size(kFinest)) && std::fabs(x) < kFinest[decimals]) {
        char shortest[32];
        const std::size_t n = ShortestText(x, shortest);
        const std::string_view text(shortest, n);
        // With an exponent in the text, the characters after the dot no longer tell how many
        // decimals the number has, so the tie test below could not be trusted.
        if (n > 0 && text.find('e') == std::string_view::npos) {
            const std::size_t dot = text.find('.');
            const std::size_t fraction = dot == std::string_view::npos ? 0 : n - dot - 1;
            // With 2 decimals, "0.125" has three fraction digits ending in 5 and is left to Qt:
            // to_chars would round this exact tie to the even 0.12, Qt to 0.13. "0.1251" has four
            // and cannot be a tie.
            if (!(fraction == std::size_t(decimals) + 1 && text.back() == '5')) {
                char out[64];
                const auto r = std::to_chars(out, out + sizeof out, x, std::chars_format::fixed, decimals);
                if (r.ec == std::errc()) {
                    buf.assign(out, r.ptr);
                    return buf.size();
                }
            }
        }
    }
    buf = QString::number(x, 'f', decimals).toStdString();
    return buf.size();
}

// Fixed-point text of x with the given decimals; grouped with no-break spaces when asked.
QString Fixed(double x, int decimals, bool grouped, QChar decimalMark) {
    // Anything that is not finite is shown as zero, and -0.0 becomes 0.0.
    if (x == 0.0 || !std::isfinite(x)) x = 0.0;
    // Kept per thread so that its memory is reused from call to call. The views below point into
    // it and hold until the next FixedDigits call on the same thread, so nothing before the return
    // may call Fixed again.
    thread_local std::string digits;
    FixedDigits(x, decimals, digits);
    std::string_view s(digits);
    bool negative = !s.empty() && s.front() == '-';
    if (negative) s.remove_prefix(1);
    // Without a dot, find gives npos; the minimum turns that into the full length, so the whole
    // text is the whole part.
    const std::size_t dot = std::min(s.find('.'), s.size());
    const std::string_view whole = s.substr(0, dot);
    const std::string_view frac = dot < s.size() ? s.substr(dot + 1) : std::string_view();
    // -0.004 with 2 decimals arrives as "-0.00" and must show as "0,00".
    if (negative && std::all_of(s.begin(), s.end(), [](char c) { return c == '0' || c == '.'; }))
        negative = false;  // a value that shows as zero carries no sign
    QString out;
    out.reserve(qsizetype(s.size() + s.size() / 3 + 2));
    if (negative) out += u'-';
    const std::size_t n = whole.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A separator goes where a multiple of three digits remains. In "1234567", n is 7, so it
        // comes before index 1 (6 left) and index 4 (3 left).
        if (grouped && n > 3 && i > 0 && (n - i) % 3 == 0) out += ThousandsSeparator;
        out += QLatin1Char(whole[i]);
    }
    if (decimals > 0) {
        out += decimalMark;
        for (const char c : frac) out += QLatin1Char(c);
    }
    return out;
}

// Display text of a value with RoundTo(decimals) and digit groups; Null gives zero.
QString Grouped(const QVariant& value, int decimals) {
    return Fixed(RoundTo(decimals, VariantToFloat(value)), decimals, true, u',');
}

// Converting a double outside the range of int is undefined in C++, so the limits are applied
// before the cast. Callers must pass a number that is not NaN, since NaN would slip past both
// comparisons. Fractions are cut toward zero.
int ClampToInt(double d) {
    if (d >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (d <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return int(d);
}

// nearbyint follows the current rounding mode, which by default sends halves to the even
// neighbour. The second line turns the -0.0 that comes from -0.4 into 0.0.
double HalfEven(double x) {
    const double r = std::nearbyint(Finite(x));
    return r == 0.0 ? 0.0 : r;
}

}  // namespace

bool SameStoredValue(const QVariant& stored, const QVariant& value) {
    // A valid variant can wrap a null text, byte array or date, so the contained value is asked as
    // well. An empty text that is not null does not count as null: replacing NULL by "" is a
    // change.
    const auto null = [](const QVariant& v) {
        if (IsNull(v)) return true;
        switch (v.typeId()) {
            case QMetaType::QString: return v.toString().isNull();
            case QMetaType::QByteArray: return v.toByteArray().isNull();
            case QMetaType::QDate: return v.toDate().isNull();
            case QMetaType::QDateTime: return v.toDateTime().isNull();
            default: return false;
        }
    };
    const bool storedNull = null(stored), valueNull = null(value);
    if (storedNull || valueNull) return storedNull && valueNull;
    if (IsNumber(stored) && IsNumber(value)) {
        // Whole numbers are compared as integers because doubles are exact only up to 2^53:
        // 9007199254740992 and 9007199254740993 would come out equal.
        if (!IsFloating(stored) && !IsFloating(value)) return stored.toLongLong() == value.toLongLong();
        return stored.toDouble() == value.toDouble();
    }
    // The type has to match too, so the text "5" is not the same as the number 5.
    return stored.typeId() == value.typeId() && stored == value;
}

// ---- texts -------------------------------------------------------------------------------------

// Texts written to the database or searched for do not go through VariantToStr: values are bound,
// so they are stored and looked up as typed.
QString VariantToStr(const QVariant& value) {
    QString s = ValueText(value);
    s.replace(u'\'', u'`').replace(u'"', u'`');
    return s;
}

QString VariantToStrApos(const QVariant& value) { return ValueText(value).replace(u'\'', u'`'); }

// Replacement is one for one, so the length stays and a carriage return with line feed becomes two
// blanks. Double quotes are kept.
QString VariantToStrFlat(const QVariant& value) {
    QString s = ValueText(value);
    for (QChar& c : s)
        if (c == u'\'' || c.unicode() < 20) c = u' ';
    return s;
}

QString VariantToTrimmedStr(const QVariant& value) { return VariantToStr(value).trimmed(); }

// ---- numbers -----------------------------------------------------------------------------------

int VariantToInt(const QVariant& value) {
    if (IsNull(value)) return 0;
    if (IsNumber(value) && !IsFloating(value)) {
        bool ok = false;
        const qlonglong n = value.toLongLong(&ok);
        // 3000000000 gives 2147483647, the largest int, rather than wrapping round.
        if (ok) return ClampToInt(double(n));
    }
    double d = 0.0;
    if (!ReadNumber(value, &d)) return 0;
    // "2,5" gives 2 and "3,5" gives 4. RoundTo(0, …) would give 3 for the first, so the two
    // roundings are not interchangeable.
    return ClampToInt(HalfEven(d));
}

// A text with extra characters, such as "5%", gives 0 here although FormatAmount shows it as 5,00.
double VariantToFloat(const QVariant& value) {
    double d = 0.0;
    return ReadNumber(value, &d) ? d : 0.0;
}

double RoundTo(int decimals, double x) {
    if (!std::isfinite(x)) return 0.0;
    double scale = 1.0;
    switch (decimals) {
        case 1:
            scale = 10.0;
            break;
        case 2:
            scale = 100.0;
            break;
        case 3:
            scale = 1000.0;
            break;
        case 4:
            scale = 10000.0;
            break;
        case 6:
            scale = 1000000.0;
            break;
        // 5 lands here as well as 0. A price-decimals setting outside 1, 2, 3, 4 and 6 therefore
        // rounds prices to whole units.
        default:
            scale = 1.0;
            break;
    }
    // Working on |x| makes halves go away from zero on both sides. For 1.005 and 2 decimals,
    // 100.49999999999999 + 0.500001 is just above 101, cut to 101 and divided to 1.01; for -1.005
    // the sign is put back below.
    const double r = std::trunc(std::fabs(x) * scale + 0.500001) / scale;
    // A small negative such as -0.001 at 2 decimals returns here, so the result is not -0.
    if (r == 0.0) return 0.0;
    return x < 0 ? -r : r;
}

// Unlike its neighbours this rounds halves to even, so 2.5 gives 2, while FormatGrouped0 shows 3
// for the same value.
double VariantRound0(const QVariant& value) { return HalfEven(VariantToFloat(value)); }
double VariantRound1(const QVariant& value) { return RoundTo(1, VariantToFloat(value)); }
double VariantRound2(const QVariant& value) { return RoundTo(2, VariantToFloat(value)); }
double VariantRound3(const QVariant& value) { return RoundTo(3, VariantToFloat(value)); }
double VariantRound4(const QVariant& value) { return RoundTo(4, VariantToFloat(value)); }
double VariantRound6(const QVariant& value) { return RoundTo(6, VariantToFloat(value)); }
double VariantRoundSale(const QVariant& value) {
    return RoundTo(SalePriceDecimals, VariantToFloat(value));
}
double VariantRoundPurchase(const QVariant& value) {
    return RoundTo(PurchasePriceDecimals, VariantToFloat(value));
}

QString VariantToSqlNumber(const QVariant& value) {
    if (IsNull(value)) return QStringLiteral("0");
    if (IsNumber(value)) {
        if (IsFloating(value)) return FloatText(value);
        // A Bool ends up here and is written as "1" or "0", not as "True" or "False".
        return QString::number(value.toLongLong());
    }
    // Unlike ReadNumber, no backquote is taken as a decimal separator here.
    const QString t = WithoutBlanks(ValueText(value)).replace(u',', u'.');
    double d = 0.0;
    // The parse is just a test; the cleaned text itself is returned, so "1 234,50" gives "1234.50"
    // with its last zero kept.
    return ParseCText(t, &d) ? t : QStringLiteral("0");
}

QString VariantToCommaNumber(const QVariant& value) {
    if (IsNull(value)) return QStringLiteral("0");
    if (IsNumber(value)) {
        if (IsFloating(value)) return FloatText(value).replace(u'.', u',');
        return QString::number(value.toLongLong());
    }
    const QString t = WithoutBlanks(ValueText(value)).replace(u'.', u',');
    double d = 0.0;
    // ParseCText wants a ".", so a copy with the commas turned back is tested while the comma text
    // is returned.
    return ParseCText(QString(t).replace(u',', u'.'), &d) ? t : QStringLiteral("0");
}

// The Sql texts round by RoundTo first, so 1.005 is already 1.01 when Fixed writes it. Unreadable
// texts come out as zero, since VariantToFloat gives 0 for them.
QString SqlFixed2(const QVariant& value) { return Fixed(VariantRound2(value), 2, false, u'.'); }
QString SqlFixed3(const QVariant& value) { return Fixed(VariantRound3(value), 3, false, u'.'); }
QString SqlFixed2b(const QVariant& value) { return SqlFixed2(value); }
QString SqlFixed4(const QVariant& value) { return Fixed(VariantRound4(value), 4, false, u'.'); }

QString SqlRound2(const QVariant& value) {
    // The two decimals guarantee a dot at which the cutting of zeros stops: "100.00" becomes
    // "100." and then "100", keeping the zeros of the whole part.
    QString s = Fixed(VariantRound2(value), 2, false, u'.');
    while (s.endsWith(u'0')) s.chop(1);
    if (s.endsWith(u'.')) s.chop(1);
    return s;
}

// ---- display texts -----------------------------------------------------------------------------

QString FormatAmount(const QVariant& value) {
    if (IsPlainNumber(value)) return Fixed(RoundTo(2, Finite(value.toDouble())), 2, true, u',');
    // Without this step an empty text would fail to parse and come back empty instead of as
    // "0,00".
    if (IsEmptyValue(value)) return Fixed(0.0, 2, true, u',');
    double d = 0.0;
    if (!ReadLooseNumber(value, &d)) return ValueText(value);
    return Fixed(RoundTo(2, d), 2, true, u',');
}

QString FormatQuantity(const QVariant& value) {
    if (IsEmptyValue(value)) return QStringLiteral("0");
    // A text that is no number reads as 0 and shows as "0"; it is not handed back as FormatAmount
    // does.
    const double q = VariantRound3(value);
    if (q == std::trunc(q)) return Fixed(q, 0, true, u',');
    QString s = Fixed(q, 3, true, u',');
    if (TrimQuantityZeros) {
        // A value that is not whole has a nonzero digit among its three decimals, so at most two
        // zeros can follow it: "1,500" becomes "1,5" and "2,250" becomes "2,25".
        for (int i = 0; i < 2 && s.endsWith(u'0'); ++i) s.chop(1);
    }
    return s;
}

QString FormatSalePrice(const QVariant& value) {
    return Fixed(VariantRoundSale(value), SalePriceDecimals, true, u',');
}

QString FormatPurchasePrice(const QVariant& value) {
    return Fixed(VariantRoundPurchase(value), PurchasePriceDecimals, true, u',');
}

QString FormatGrouped0(const QVariant& value) {
    if (IsEmptyValue(value)) return QStringLiteral("0");
    double d = 0.0;
    if (!ReadNumber(value, &d)) return ValueText(value);
    // RoundTo with 0 decimals sends halves away from zero: 2.5 shows as "3".
    return Fixed(RoundTo(0, d), 0, true, u',');
}

// Through Grouped, both of these show zero for an empty value or a text that is no number.
QString FormatGrouped1(const QVariant& value) { return Grouped(value, 1); }
QString FormatGrouped4(const QVariant& value) { return Grouped(value, 4); }

QString FormatFixedDisplay(const QVariant& value) {
    if (IsEmptyValue(value)) return Fixed(0.0, 2, false, u',');
    double d = 0.0;
    // This uses the stricter reading, so "5%" comes back as it is, where FormatAmount would write
    // "5,00".
    if (!ReadNumber(value, &d)) return ValueText(value);
    return Fixed(RoundTo(2, d), 2, false, u',');
}

QString SqlFixedDisplay(const QVariant& value) {
    if (IsEmptyValue(value)) return QStringLiteral("0.00");
    double d = 0.0;
    if (!ReadNumber(value, &d)) return QStringLiteral("0.00");
    return Fixed(RoundTo(2, d), 2, false, u'.');
}

QString FormatFixed3(const QVariant& value) {
    // The empty case follows DisplayDecimals, while a number below is written with 3 decimals
    // whatever that setting is.
    if (IsEmptyValue(value)) return Fixed(0.0, DisplayDecimals, false, u',');
    double d = 0.0;
    if (!ReadLooseNumber(value, &d)) return ValueText(value);
    return Fixed(RoundTo(3, d), 3, false, u',');
}

// ---- typed numbers -----------------------------------------------------------------------------

std::optional<double> ParseTypedNumber(const QString& text) {
    QString t = text;
    // Blanks around the number do not count.
    qsizetype b = 0, e = t.size();
    while (b < e && (IsBlank(t[b]) || t[b] == u'\t')) ++b;
    while (e > b && (IsBlank(t[e - 1]) || t[e - 1] == u'\t')) --e;
    t = t.mid(b, e - b);
    if (t.isEmpty()) return 0.0;
    qsizetype i = 0;
    const bool negative = t[0] == u'-';
    if (negative) ++i;
    // The whole part: digit groups, every group after the first exactly three digits.
    QString whole;
    int groups = 0, firstGroup = 0;
    while (i < t.size()) {
        int digits = 0;
        // isDigit also accepts digits of other scripts; the limit of 128 leaves just "0" to "9".
        while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) {
            whole += t[i];
            ++i;
            ++digits;
        }
        if (digits == 0) {
            // Catches two blanks in a row ("1  234") and a blank before the decimal mark ("1 ,5").
            // Blanks at the end were removed above.
            if (groups > 0) return std::nullopt;  // a blank not followed by digits
            // No whole part at all is allowed at this point, so that ",5" can go on to its
            // fraction.
            break;
        }
        ++groups;
        if (groups == 1) {
            // The length of the first group is remembered and judged when a second one turns up:
            // "1234" alone is fine, but "1234 567" is refused, as is "12 34" for its short second
            // group.
            firstGroup = digits;
        } else if (digits != 3 || firstGroup > 3) {
            return std::nullopt;
        }
        if (i < t.size() && IsBlank(t[i])) {
            ++i;
            continue;
        }
        break;
    }
    QString fraction;
    if (i < t.size() && (t[i] == u',' || t[i] == u'.')) {
        const QChar mark = t[i];
        ++i;
        while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) fraction += t[i++];
        // "1.000": a dot after a short whole part and before three digits may be a thousands
        // mark; it is refused rather than read as 1.
        if (mark == u'.' && groups == 1 && firstGroup <= 3 && fraction.size() == 3) {
            // No thousands grouping starts with a zero group, so "0.125" is plainly a decimal and
            // is accepted. "1 234.567" and "1234.567" do not reach this test, since their whole
            // parts already rule out a thousands dot.
            bool zeroWhole = true;
            for (QChar c : whole)
                if (c != u'0') zeroWhole = false;
            if (!zeroWhole) return std::nullopt;
        }
    }
    // Whatever is left over makes the text invalid, such as the "%" of "5%" or the second comma of
    // "1,2,3".
    if (i != t.size()) return std::nullopt;
    // A lone "-" or "," has no digits in either part.
    if (whole.isEmpty() && fraction.isEmpty()) return std::nullopt;
    double value = 0.0;
    // Missing parts are filled with "0", so ",5" is parsed as "0.5" and "12," as "12.0".
    if (!ParseCText((whole.isEmpty() ? QStringLiteral("0") : whole) + u'.' +
                        (fraction.isEmpty() ? QStringLiteral("0") : fraction),
                    &value))
        return std::nullopt;
    // Nothing beyond ±MaxStoredNumber (ColumnBounds.h) reads as a number: no column keeps more
    // (a text of 21 nines would read as 1e21).
    if (!std::isfinite(value) || value > MaxStoredNumber) return std::nullopt;
    // The sign was kept apart until here, which is why the limit above needs checking on one side
    // only. "-0" gives plain 0.
    return negative && value != 0.0 ? -value : value;
}

std::optional<qint64> ParseTypedWhole(const QString& text) {
    const std::optional<double> v = ParseTypedNumber(text);
    // "12,00" passes as 12 and "12,5" does not. The limit of 9.0e15 lies just below 2^53, so whole
    // numbers within it are held exactly by a double and convert to qint64 without loss.
    if (!v || *v != std::trunc(*v) || std::fabs(*v) > 9.0e15) return std::nullopt;
    return qint64(*v);
}

// ---- rates and discounts -----------------------------------------------------------------------

double ParseRate4(const QString& text) {
    auto whole = [](const QString& part) {
        bool ok = false;
        const qlonglong n = part.trimmed().toLongLong(&ok);
        return ok ? double(n) : 0.0;
    };
    const qsizetype comma = text.indexOf(u',');
    if (comma < 0) return whole(text);
    // The part after the comma counts in ten-thousandths whatever its length: "4,5000" gives 4.5,
    // but "4,5" gives 4.0005.
    return whole(text.left(comma)) + whole(text.mid(comma + 1)) / 10000.0;
}

// The test comes before the rounding, so 1 replaces a rate of exactly 0 and no other.
double RateOrOne(double rate) { return rate == 0.0 ? 1.0 : RoundTo(4, rate); }

double RatePerUnit(double rate, double units) {
    return RateOrOne(rate) / (units >= 1.0 ? units : 1.0);
}

double ToHomeCurrency(double amount, double rate, double units) {
    // An amount of 250 at a rate of 1.1234 quoted for 100 units gives 280.85 / 100 = 2.8085.
    // Taking units below 1 as 1 also keeps 0 out of the divisor.
    return amount * RateOrOne(rate) / (units >= 1.0 ? units : 1.0);
}

double DiscountFactor(double percent) { return 1.0 - percent / 100.0; }

double ApplyDiscount2(double value, double percent) {
    // For 12.5 % off 200 the factor 0.875 is first rounded to 0.88, giving 176, where the
    // unrounded DiscountFactor would lead to 175.
    return RoundTo(2, RoundTo(2, 1.0 - percent / 100.0) * value);
}

int RoundProportion(double a, double b, double c) {
    if (b == 0.0) return 0;
    // a = 10, b = 4, c = 3 gives 7.5, cut to 7. A product too large for a double turns into 0
    // through Finite; other large results stop at the limits of int.
    return ClampToInt(std::trunc(Finite(a * c / b)));
}

// The limit lies just under 0.01, so amounts one hundredth apart count as different while the tiny
// residues of binary arithmetic do not.
bool SameAmount(double a, double b) { return std::fabs(a - b) <= 0.0099; }

// ---- VAT ---------------------------------------------------------------------------------------

double GrossFromNet2(double net, double rate) { return RoundTo(2, net * (1.0 + rate / 100.0)); }
// A gross of 100 at 23 % gives 81.30. A rate of -100 makes the divisor 0, and RoundTo turns the
// result, which is not finite, into 0.
double NetFromGross2(double gross, double rate) { return RoundTo(2, gross / (1.0 + rate / 100.0)); }
double NetFromGross6(double gross, double rate) { return RoundTo(6, gross / (1.0 + rate / 100.0)); }
double GrossFromNetSale(double net, double rate) {
    return RoundTo(SalePriceDecimals, net * (1.0 + rate / 100.0));
}
double NetFromGrossSale(double gross, double rate) {
    return RoundTo(SalePriceDecimals, gross / (1.0 + rate / 100.0));
}
double GrossFromNetPurchase(double net, double rate) {
    return RoundTo(PurchasePriceDecimals, net * (1.0 + rate / 100.0));
}
double NetFromGrossPurchase(double gross, double rate) {
    return RoundTo(PurchasePriceDecimals, gross / (1.0 + rate / 100.0));
}
// The rate comes first here, the reverse of the neighbouring functions; swapped arguments would
// still compile. Dividing by 100.0 keeps the whole-number rate from being cut.
double NetFromGrossIntRate(int rate, double gross) {
    return RoundTo(PurchasePriceDecimals, gross / (1.0 + rate / 100.0));
}
double VatFromNet(double net, double rate) { return RoundTo(2, net * rate / 100.0); }
// A gross of 100 at 23 % holds 2300 / 123 = 18.70 of tax, which with the 81.30 of NetFromGross2
// makes 100 again.
double VatFromGross(double gross, double rate) { return RoundTo(2, gross * rate / (rate + 100.0)); }

// ---- margins and markups -----------------------------------------------------------------------

double MarginPercent(double price, double cost) {
    if (price == 0.0) return 0.0;
    // Relative to the price: a price of 125 and a cost of 100 give 20. MarkupPercent gives 25 for
    // the same pair.
    return RoundTo(2, (price - cost) * 100.0 / price);
}

double MarkupPercent(double price, double cost) {
    if (price == 0.0 || cost == 0.0) return 0.0;
    return RoundTo(2, (price - cost) * 100.0 / cost);
}

// Reverses MarginPercent: a cost of 100 and a margin of 20 give 100 × 100 / 80 = 125. At exactly
// 100 the divisor would be 0, hence the early return.
double PriceFromMargin(double cost, double percent) {
    if (percent == 100.0) return cost;
    return RoundTo(SalePriceDecimals, cost * 100.0 / (100.0 - percent));
}

double MarginAmount(double cost, double percent) {
    // Subtracting can leave a binary residue even though the price is already rounded, so the
    // difference is rounded again.
    return RoundTo(SalePriceDecimals, PriceFromMargin(cost, percent) - cost);
}

double ProfitPercent(const QString& kind, double cost, double price, double rate) {
    if (kind == u"P") return 0.0;
    // The rate brings the price to the currency the cost is compared in; the cost is used as
    // given.
    const double h = price * RateOrOne(rate);
    if (!(h > 0.0)) return 0.0;
    if (ProfitabilityBasis == 1) {
        if (price == 0.0) return 0.0;
        return (h - cost) * 100.0 / h;
    }
    // With no cost the markup cannot be divided out, so it is set to 100. With h = 125 and cost =
    // 100 this branch gives 25, the margin basis 20.
    if (cost == 0.0) return 100.0;
    return (h - cost) * 100.0 / cost;
}

double PriceFromProfitPercent(double cost, double percent, double rate) {
    if (ProfitabilityBasis == 1) {
        if (percent == 100.0) return cost;
        return cost / (1.0 - percent / 100.0);
    }
    // Undoes the markup branch of ProfitPercent: cost 100, percent 25 and rate 4 give 125 / 4 =
    // 31.25, and 31.25 × 4 leads back to 25 %.
    return (cost + cost * percent / 100.0) / RateOrOne(rate);
}

}  // namespace trovela
