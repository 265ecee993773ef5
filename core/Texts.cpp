/*
 * Finds and edits values held inside longer texts, cleans and compares strings, looks up names and
 * codes, converts colours to and from text, and sorts lists ignoring case. The tag functions share
 * one search for a tag pair and the marker functions share another, so each group judges a missing
 * or incomplete pair alike. The lists of document kinds are built on first use from one table,
 * which keeps names and codes at equal positions. Colour texts other than the "#" form are reduced
 * to a number first, which then means either colour bytes or a palette role.
 */
#include "core/Texts.h"

#include <QGuiApplication>
#include <QHash>
#include <QPalette>
#include <algorithm>
#include <deque>
#include <string_view>
#include <vector>

#include "core/Globals.h"

namespace trovela {

namespace {

QString OpenTag(const QString& name) { return '<' + name + '>'; }
QString CloseTag(const QString& name) { return "</" + name + '>'; }

// Position of the first "<NAME>…</NAME>" pair: start of the opening tag, start of the value, start
// of the closing tag. False when either tag is missing.
struct TagSpan {
    // Offsets into the searched text; `end` is one past the closing tag, so end - open is the
    // length of the whole pair. They describe a pair only after FindTag has answered true, since a
    // failed search may leave some of them set.
    qsizetype open = -1, value = -1, close = -1, end = -1;
};

// The closing tag is searched only after the opening one, so a stray "</NAME>" earlier in the text
// is passed over. For the name "A" in "x<A>12</A>y" the span is open 1, value 4, close 6, end 10.
bool FindTag(const QString& text, const QString& name, Qt::CaseSensitivity cs, qsizetype from,
             TagSpan& span) {
    const QString open = OpenTag(name), close = CloseTag(name);
    span.open = text.indexOf(open, from, cs);
    if (span.open < 0) return false;
    span.value = span.open + open.size();
    span.close = text.indexOf(close, span.value, cs);
    if (span.close < 0) return false;
    span.end = span.close + close.size();
    return true;
}

// Sets s to the start marker, v to the first character after it and e to the end marker; the three
// may be used only when the answer is true.
bool FindMarked(const QString& text, const QString& start, const QString& end, qsizetype& s,
                qsizetype& v, qsizetype& e) {
    // An empty marker would match at once at the place where the search begins, so it counts as
    // missing.
    if (start.isEmpty() || end.isEmpty()) return false;
    s = text.indexOf(start);
    if (s < 0) return false;
    v = s + start.size();
    e = text.indexOf(end, v);
    return e >= 0;
}

// Folds "A".."Z" only, by the fixed distance of 32 between the ASCII cases; every other code unit
// comes back as it is.
char16_t AsciiLower(char16_t c) { return (c >= 'A' && c <= 'Z') ? char16_t(c + 32) : c; }

// One row of the kind table. The code is plain ASCII, read as Latin-1; the name is UTF-16 because
// it holds Polish letters.
struct DocKind {
    const char* code;
    const char16_t* name;
};

// The fixed order of the kind list: positions 0..10 are those of the kind combos and of the
// register dialog's sales group; the others follow.
const DocKind kDocKinds[] = {
    {"VAT", u"Faktura VAT"},
    {"PRO", u"Faktura Pro-forma"},
    {"EXP", u"Faktura Eksportowa"},
    {"VZA", u"Faktura Zaliczkowa"},
    {"VKO", u"Faktura Końcowa"},
    {"RMA", u"Faktura VAT Marża"},
    {"KOR", u"Faktura Korygująca"},
    {"VRR", u"Faktura VAT RR"},
    {"RAC", u"Rachunek"},
    {"PAR", u"Paragon"},
    {"VWE", u"Faktura VAT Wewnętrzna"},
    {"RZA", u"Faktura VAT Marża Zaliczkowa"},
    {"RKO", u"Faktura VAT Marża Końcowa"},
    {"VMA", u"Faktura VAT Marża"},
    {"VMP", u"Faktura VAT MP"},
    {"EXU", u"Faktura Exportowa (WDT)"},
    {"BUF", u"Rezerwacja Sprzedaży (Bufor)"},
    {"KRR", u"Rachunek Korygujący"},
    {"KMA", u"Faktura Korygująca VAT Marża"},
    {"KPA", u"Zwrot detaliczny"},
    {"ZAT", u"Zakup Towarów"},
    {"ZAU", u"Zakup Usług"},
    {"ZAK", u"Zakup Koszty"},
    {"KZ", u"Korekta Zakupu"},
    {"PZ", u"Dowód PZ"},
    {"WZ", u"Dowód WZ"},
    {"PW", u"Dowód PW"},
    {"RW", u"Dowód RW"},
    {"MM", u"Dowód MM"},
    {"NO", u"Nota Odsetkowa"},
    {"NKO", u"Nota Korygująca"},
    {"TAX", u"Tax Free"},
};

// Default register symbols that callers pass in place of the kind.
const std::pair<const char*, const char*> kRegisterSymbols[] = {
    {"FV", "VAT"}, {"FE", "EXP"}, {"EX", "EXP"}, {"FZA", "VZA"}, {"FKO", "VKO"},
    {"FM", "RMA"}, {"FK", "KOR"}, {"RA", "RAC"}, {"PA", "PAR"},
};

}  // namespace

// ---- Tagged texts

QString MakeTag(const QString& value, const QString& name) {
    return OpenTag(name) + value + CloseTag(name);
}

QString MakeFlagTag(bool flag, const QString& name) {
    return MakeTag(flag ? QStringLiteral("T") : QStringLiteral("N"), name);
}

QString GetTagValue(const QString& text, const QString& name) {
    TagSpan t;
    // An empty name is refused here, as it would otherwise search for the literal pair "<>" and
    // "</>".
    if (name.isEmpty() || !FindTag(text, name, Qt::CaseInsensitive, 0, t)) return {};
    return text.mid(t.value, t.close - t.value);
}

QString TakeTagValue(QString& text, const QString& name) {
    TagSpan t;
    // The exact case matters: a pair written "<name>" is found by GetTagValue but stays in the
    // text when "NAME" is taken here.
    if (name.isEmpty() || !FindTag(text, name, Qt::CaseSensitive, 0, t)) return {};
    const QString value = text.mid(t.value, t.close - t.value);
    text.remove(t.open, t.end - t.open);
    return value;
}

QString AppendTag(const QString& text, const QString& name, const QString& value) {
    QString s = text;
    TagSpan t;
    qsizetype from = 0;
    while (!name.isEmpty() && FindTag(s, name, Qt::CaseInsensitive, from, t)) {
        s.remove(t.open, t.end - t.open);
        // The search goes on from the cut, not from the start: what lies before it has already
        // been searched, and pieces of text that the cut joins into something like a tag are not
        // taken for one.
        from = t.open;
    }
    return s + MakeTag(value, name);
}

// ---- Marked parts

QString TextBetween(const QString& text, const QString& startMarker, const QString& endMarker) {
    qsizetype s, v, e;
    if (!FindMarked(text, startMarker, endMarker, s, v, e)) return {};
    return text.mid(v, e - v);
}

QString ReplaceBetween(const QString& text, const QString& value, const QString& startMarker,
                       const QString& endMarker) {
    qsizetype s, v, e;
    if (!FindMarked(text, startMarker, endMarker, s, v, e)) return text;
    // Both markers stay in place, so the same part can be replaced again. With "[" and "]" as
    // markers and the value "22", "a[1]b" has v 2 and e 3 and becomes "a[22]b".
    return text.left(v) + value + text.mid(e);
}

// `value` must not be the same string as `text`: it is written first, and the rest is then cut
// from `text` with the old positions.
void CutTextBetween(const QString& text, const QString& startMarker, const QString& endMarker,
                    QString& value, QString& rest) {
    qsizetype s, v, e;
    if (!FindMarked(text, startMarker, endMarker, s, v, e)) {
        value.clear();
        rest.clear();
        return;
    }
    // An empty value between two present markers also gives "", but then `rest` keeps the
    // remaining text; only a missing marker empties both.
    value = text.mid(v, e - v);
    rest = text.left(s) + text.mid(e + endMarker.size());
}

QString CutTextBetween(QString& text, const QString& startMarker, const QString& endMarker) {
    // The parts are gathered in locals because `text` is still being read during the cut. With
    // "<ID>" and "</ID>", "<ID>1</ID><ID>2</ID>x" answers "1", then "2", and the third call
    // answers "" and drops the "x".
    QString value, rest;
    CutTextBetween(text, startMarker, endMarker, value, rest);
    text = rest;
    return value;
}

QString ReplaceFirst(const QString& text, const QString& from, const QString& to) {
    // An empty search text would be found at position 0 and `to` would be put in front of the
    // text.
    if (from.isEmpty()) return text;
    const qsizetype i = text.indexOf(from);
    if (i < 0) return text;
    QString s = text;
    return s.replace(i, from.size(), to);
}

// ---- Padding and cleaning

QString PadZeros(const QString& text, int width) {
    // The zeros go before whatever the text holds, a sign included: "7" to width 3 gives "007",
    // but "-5" to width 4 gives "00-5".
    return text.size() >= width ? text : text.rightJustified(width, '0');
}

// An empty text stays empty and does not become "00" or "0".
QString PadTwoDigits(const QString& text) { return text.size() == 1 ? '0' + text : text; }

QString FirstLine(const QString& text) {
    // Stopping at either character handles all line endings, since the CR of a CR LF pair comes
    // first. A text that begins with a line break gives "".
    qsizetype i = 0;
    while (i < text.size() && text.at(i) != '\r' && text.at(i) != '\n') ++i;
    return text.left(i);
}

QString RemoveChar(const QString& text, QChar c) {
    QString s = text;
    return s.remove(c);
}

QString RemoveChar(const QString& text, const QString& oneChar) {
    return oneChar.isEmpty() ? text : RemoveChar(text, oneChar.at(0));
}

bool HasNonDigit(const QString& text) {
    // Signs, blanks, decimal separators and digits of other scripts all count as non-digits. An
    // empty text passes, so a caller that needs a number must test for emptiness separately.
    for (QChar c : text)
        if (c < '0' || c > '9') return true;
    return false;
}

QString StripHtmlTags(const QString& text) {
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        if (text.at(i) == '<') {
            // The nearest ">" ends the tag, even one inside a quoted attribute, and a comparison
            // is cut like a tag: "1 < 2 > 0" loses "< 2 >". A ">" with no "<" before it is copied
            // as text.
            const qsizetype close = text.indexOf('>', i + 1);
            if (close < 0) {
                // With no ">" left nothing further can be a tag, so the remainder is copied whole
                // and the loop ends.
                out += text.mid(i);
                break;
            }
            i = close + 1;
            continue;
        }
        out += text.at(i++);
    }
    return out;
}

QStringList SplitToStringList(const QString& text, QChar separator) {
    QStringList parts = text.split(separator);
    // Just one empty part is dropped from the end: "a;b;" gives "a" and "b", while "a;;" gives "a"
    // and "". Splitting an empty text yields a single empty part, which this line removes too.
    if (!parts.isEmpty() && parts.last().isEmpty()) parts.removeLast();
    return parts;
}

void SplitToStringList(QStringList& list, const QString& text, QChar separator) {
    // The former content of the list is replaced, not added to.
    list = SplitToStringList(text, separator);
}

QString LineBreaksToSpaces(const QString& text) {
    QString s = text;
    // Characters are exchanged one for one, so the length and all positions stay the same; a CR LF
    // pair therefore becomes two blanks.
    for (QChar& c : s)
        if (c == '\r' || c == '\n' || c == QChar(0xA0)) c = ' ';
    return s;
}

QString StripDiacritics(const QString& text) {
    // Built once, at the first call. Only these eighteen letters are mapped; accented letters of
    // other languages pass through unchanged.
    static const QHash<char16_t, char16_t> base = {
        {u'ą', u'a'}, {u'ć', u'c'}, {u'ę', u'e'}, {u'ł', u'l'}, {u'ń', u'n'}, {u'ó', u'o'},
        {u'ś', u's'}, {u'ź', u'z'}, {u'ż', u'z'}, {u'Ą', u'A'}, {u'Ć', u'C'}, {u'Ę', u'E'},
        {u'Ł', u'L'}, {u'Ń', u'N'}, {u'Ó', u'O'}, {u'Ś', u'S'}, {u'Ź', u'Z'}, {u'Ż', u'Z'}};
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == '\r' || c == '\n') continue;
        // The second argument is the answer for a letter not in the table, namely the letter
        // itself. "Żółć" followed by CR LF comes out as "Zolc".
        out += QChar(base.value(c.unicode(), c.unicode()));
    }
    return out;
}

bool SameTextAscii(const QString& a, const QString& b) {
    // The folding never changes a length, so texts of different lengths can be ruled out without
    // reading them.
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (AsciiLower(a.at(i).unicode()) != AsciiLower(b.at(i).unicode())) return false;
    return true;
}

// ---- Vocabulary

const QStringList& DocKindNames() {
    // Filled once on first use and then kept, so the reference handed out stays valid.
    // DocKindCodes walks the same table in the same order, which is what lets an index found in
    // one list be used in the other.
    static const QStringList names = [] {
        QStringList l;
        for (const DocKind& k : kDocKinds) l << QString::fromUtf16(k.name);
        return l;
    }();
    return names;
}

const QStringList& DocKindCodes() {
    static const QStringList codes = [] {
        QStringList l;
        for (const DocKind& k : kDocKinds) l << QString::fromLatin1(k.code);
        return l;
    }();
    return codes;
}

// Blanks around the code and its case do not matter: " fk " becomes "FK", the register symbol
// table turns that into "KOR", found at position 6, "Faktura Korygująca". The way back from a name
// is not unique, as "RMA" and "VMA" bear the same one.
QString DocKindName(const QString& code) {
    QString c = code.trimmed().toUpper();
    // The loop need not stop at a hit, because no kind on the right of the table is also a symbol
    // on the left. A new pair must keep to this, or one code could be translated twice.
    for (const auto& [symbol, kind] : kRegisterSymbols)
        if (c == QLatin1String(symbol)) c = QString::fromLatin1(kind);
    const qsizetype i = DocKindCodes().indexOf(c);
    return DocKindNames().at(i < 0 ? 0 : i);
}

QString IdKindCode(int index) {
    switch (index) {
        case 2:
            return QStringLiteral("D");
        case 1:
            return QStringLiteral("P");
        default:
            return QStringLiteral("R");
    }
}

// Compared exactly, without trimming or folding, so "d" gives 0. "1" is accepted on reading only:
// IdKindCode writes index 1 as "P".
int IdKindIndex(const QString& code) {
    if (code == QLatin1String("D")) return 2;
    if (code == QLatin1String("P") || code == QLatin1String("1")) return 1;
    return 0;
}

QString PriceLevelName(int level) {
    switch (level) {
        case 1:
            return PriceLevel1Name;
        case 2:
            return PriceLevel2Name;
        case 3:
            return PriceLevel3Name;
        case 4:
            return PriceLevel4Name;
        default:
            return {};
    }
}

// Positions here count from 0 while PriceLevelName counts from 1, so level 3 stands at index 2.
QStringList PriceLevelNames() {
    return {PriceLevel1Name, PriceLevel2Name, PriceLevel3Name, PriceLevel4Name};
}

QColor RowColourChoice(int index, const QColor& fallback) {
    // The bound is written out as a number and has to follow the length of RowColourChoices if
    // that changes.
    return (index >= 0 && index < 5) ? RowColourChoices[index] : fallback;
}

QString ClientStatusName(int index) {
    return (index >= 0 && index < ClientStatusNames.size()) ? ClientStatusNames.at(index)
                                                            : QString();
}

// ---- Colour texts

QString ColourToText(const QColor& colour) {
    if (!colour.isValid()) return {};
    // Red goes into the lowest byte and blue into the third: red 255, green 128, blue 0 gives
    // 0x0080FF, written "$000080FF". Transparency is not written.
    const unsigned bgr =
        unsigned(colour.red()) | (unsigned(colour.green()) << 8) | (unsigned(colour.blue()) << 16);
    return '$' + QString::number(bgr, 16).toUpper().rightJustified(8, '0');
}

namespace {

// The design's system colours (a value $FF0000nn): the nearest role of the running palette.
QColor SystemColour(unsigned index) {
    // The palette is read at each call, so the answer follows the current theme and needs a
    // running application object. Once resolved, the colour is an ordinary one, and ColourToText
    // writes its bytes, not the system index.
    const QPalette p = QGuiApplication::palette();
    switch (index) {
        case 4:  // clMenu
            return p.color(QPalette::Window);
        case 5:  // clWindow
            return p.color(QPalette::Base);
        case 7:  // clMenuText
        case 8:  // clWindowText
            return p.color(QPalette::Text);
        case 13:  // clHighlight
            return p.color(QPalette::Highlight);
        case 14:  // clHighlightText
            return p.color(QPalette::HighlightedText);
        case 15:  // clBtnFace
            return p.color(QPalette::Button);
        case 16:  // clBtnShadow
            return p.color(QPalette::Dark);
        case 17:  // clGrayText
            return p.color(QPalette::Disabled, QPalette::Text);
        case 18:  // clBtnText
            return p.color(QPalette::ButtonText);
        case 20:  // clBtnHighlight
            return p.color(QPalette::Light);
        case 21:  // cl3DDkShadow
            return p.color(QPalette::Shadow);
        case 22:  // cl3DLight
            return p.color(QPalette::Midlight);
        case 23:  // clInfoText
            return p.color(QPalette::ToolTipText);
        case 24:  // clInfoBk
            return p.color(QPalette::ToolTipBase);
        default:
            // An index without a role gives an invalid colour, which TextToColour reports as a
            // failure.
            return {};
    }
}

// Splits the number by its high byte: up to 0xFFFFFF it is a plain colour, with FF on top and two
// zero bytes it is a system colour. $FF00000F has index 15 and gives the button colour, while
// $01000000 is neither and gives an invalid one.
QColor ColourOfValue(quint64 v) {
    if (v <= 0xFFFFFF) return DelphiColour(unsigned(v));
    if ((v & 0xFFFFFF00u) == 0xFF000000u) return SystemColour(unsigned(v & 0xFF));
    return {};
}

}  // namespace

QColor TextToColour(const QString& text, bool* ok) {
    // The keys are in lower case because the lookup lowers the text. Values have blue in the high
    // byte and red in the low one, so clred is 0x0000FF; those that begin with FF carry in their
    // last byte an index that SystemColour must know.
    static const QHash<QString, quint64> names = {{"clblack", 0x000000},
                                                  {"clmaroon", 0x000080},
                                                  {"clgreen", 0x008000},
                                                  {"clolive", 0x008080},
                                                  {"clnavy", 0x800000},
                                                  {"clpurple", 0x800080},
                                                  {"clteal", 0x808000},
                                                  {"clgray", 0x808080},
                                                  {"clgrey", 0x808080},
                                                  {"clsilver", 0xC0C0C0},
                                                  {"clred", 0x0000FF},
                                                  {"cllime", 0x00FF00},
                                                  {"clyellow", 0x00FFFF},
                                                  {"clblue", 0xFF0000},
                                                  {"clfuchsia", 0xFF00FF},
                                                  {"claqua", 0xFFFF00},
                                                  {"clwhite", 0xFFFFFF},
                                                  {"clltgray", 0xC0C0C0},
                                                  {"cldkgray", 0x808080},
                                                  {"clmoneygreen", 0xC0DCC0},
                                                  {"clskyblue", 0xF0CAA6},
                                                  {"clcream", 0xF0FBFF},
                                                  {"clmedgray", 0xA4A0A0},
                                                  {"clmenu", 0xFF000004},
                                                  {"clwindow", 0xFF000005},
                                                  {"clmenutext", 0xFF000007},
                                                  {"clwindowtext", 0xFF000008},
                                                  {"clhighlight", 0xFF00000D},
                                                  {"clhighlighttext", 0xFF00000E},
                                                  {"clbtnface", 0xFF00000F},
                                                  {"clbtnshadow", 0xFF000010},
                                                  {"clgraytext", 0xFF000011},
                                                  {"clbtntext", 0xFF000012},
                                                  {"clbtnhighlight", 0xFF000014},
                                                  {"cl3ddkshadow", 0xFF000015},
                                                  {"cl3dlight", 0xFF000016},
                                                  {"clinfotext", 0xFF000017},
                                                  {"clinfobk", 0xFF000018}};
    const QString t = text.trimmed();
    QColor c;
    bool good = false;
    quint64 v = 0;
    if (t.startsWith('$')) {
        v = t.mid(1).toULongLong(&good, 16);
        // Nine characters are the "$" and eight hex digits, the full width of such a value; a
        // longer text is refused even if its extra digits are zeros.
        good = good && t.size() <= 9;
    } else if (t.startsWith("0x", Qt::CaseInsensitive)) {
        // This prefix is tested before the decimal branch, which would otherwise claim the text
        // for its leading "0".
        v = t.mid(2).toULongLong(&good, 16);
        good = good && t.size() <= 10;
    } else if (t.startsWith('#')) {
        if (t.size() == 7) {
            // The one form with red first. It sets the colour directly and leaves `good` false, so
            // the number conversion below does not overwrite it; the length test keeps out the
            // shorter and longer "#" forms QColor also reads.
            const QColor html = QColor::fromString(t);
            if (html.isValid()) c = html;
        }
    } else if (!t.isEmpty() && t.at(0).isDigit()) {
        // A decimal number has the same byte order as the hex forms: "255" is 0x0000FF, pure red.
        v = t.toULongLong(&good, 10);
    } else {
        const auto it = names.constFind(t.toLower());
        if (it != names.constEnd()) {
            v = *it;
            good = true;
        }
    }
    if (good) c = ColourOfValue(v);
    // Success is judged by the colour, not by the parsing: a readable number outside both accepted
    // ranges still answers false.
    if (ok) *ok = c.isValid();
    return c;
}

namespace {
// Appends the text with each of its letters folded as the comparison ignoring case folds it, one
// by one (the string's own folding takes several times longer); false, with nothing appended,
// for a text with a letter outside the basic plane.
bool AppendFoldedForOrder(const QString& text, std::vector<char16_t>& to) {
    const char16_t* from = reinterpret_cast<const char16_t*>(text.constData());
    // Remembered so that a text given up halfway can be taken out again, leaving the letters of
    // earlier texts untouched.
    const size_t start = to.size();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = from[i];
        if (c < 0x80) {
            to.push_back(c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c);
        } else if (QChar::isSurrogate(c)) {
            to.resize(start);
            return false;
        } else {
            // One code unit in, one out, so a folded text has exactly as many units as its source.
            to.push_back(char16_t(QChar::toCaseFolded(char32_t(c))));
        }
    }
    return true;
}
}  // namespace

void SortWithoutCase(QStringList& texts) {
    // Every text folded once into one buffer (no string made for each), then sorted by the folded
    // letters' codes, which order as the comparison ignoring case orders the texts.
    qsizetype letters = 0;
    for (const QString& t : texts) letters += t.size();
    std::vector<char16_t> folded;
    // Folding adds at most one unit for each letter, so this room is enough and the buffer does
    // not have to grow during the loop.
    folded.reserve(size_t(letters));
    std::deque<QString> other;  // the few texts with letters outside the basic plane
    // Twelve bytes a text (a list of a firm's goods names holds a hundred thousand and more, and
    // the sort keeps a second copy of them): the folded letters' place in the buffer, or the place
    // in `other` of the text folded by the string itself (size marked so).
    constexpr quint32 Own = 0xFFFFFFFFu;
    // `at` is the text's place in the incoming list. `from` and `size` give its folded letters in
    // the buffer, unless `size` is Own, when `from` is an index into `other`.
    struct Keyed {
        quint32 from, size;
        quint32 at;
    };
    // (Four thousand million letters would take eight gigabytes of texts: no list comes near.)
    Q_ASSERT(letters < qsizetype(Own) && texts.size() < qsizetype(Own));
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(texts.size()));
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const size_t from = folded.size();
        if (AppendFoldedForOrder(texts[i], folded)) {
            keyed.push_back({quint32(from), quint32(folded.size() - from), quint32(i)});
        } else {
            other.push_back(texts[i].toCaseFolded());
            keyed.push_back({quint32(other.size() - 1), Own, quint32(i)});
        }
    }
    // Taken only after all texts are folded; appending to the buffer later could move it and leave
    // this pointer dangling.
    const char16_t* base = folded.data();
    auto view = [base, &other](const Keyed& k) {
        if (k.size == Own) {
            const QString& own = other[k.from];
            return std::u16string_view(reinterpret_cast<const char16_t*>(own.constData()),
                                       size_t(own.size()));
        }
        return std::u16string_view(base + k.from, k.size);
    };
    // Views compare by code unit, so "ł" comes after "z" and this is not Polish alphabetical
    // order. Stability keeps equal texts as they came: "b", "A", "a" gives "A", "a", "b".
    std::stable_sort(keyed.begin(), keyed.end(),
                     [&](const Keyed& a, const Keyed& b) { return view(a) < view(b); });
    // Built beside the old list because each `at` refers to the original places, which must not
    // shift until the last text is fetched. The strings share their data, so no letters are
    // copied.
    QStringList sorted;
    sorted.reserve(texts.size());
    for (const Keyed& k : keyed) sorted.append(texts.at(k.at));
    texts = std::move(sorted);
}

}  // namespace trovela
