/*
 * Translates between QString and single-byte text through 256-entry tables, one per code page. The
 * tables are built together on the first conversion that needs one and are only read afterwards;
 * UTF-8 goes through Qt and never touches them. Encoding looks a character up in the hash,
 * decoding indexes the array by the byte. The repair of DOS texts chains both directions:
 * characters go back to bytes, and those bytes are decoded with another table.
 */
#include "core/CodePages.h"

#include <iconv.h>

#include <QDebug>
#include <QHash>
#include <array>

namespace trovela {

namespace {

// One single-byte code page: the character of every byte and the byte of every character.
struct ByteTable {
    std::array<char16_t, 256> toChar{};
    QHash<char16_t, uchar> toByte;

    // Must run again after each change to toChar, or encoding would follow stale entries. When two
    // bytes give the same character, the lowest byte wins.
    void IndexBytes() {
        toByte.clear();
        for (int b = 0; b < 256; ++b)
            if (!toByte.contains(toChar[b])) toByte.insert(toChar[b], uchar(b));
    }
};

// The upper half of a code page as glibc's iconv knows it. A byte the code page leaves undefined
// keeps the control character of its own number.
ByteTable TableFromIconv(const char* name) {
    ByteTable t;
    // The identity fill serves as the ASCII half and as the fallback: if iconv_open fails, each
    // byte keeps the character of its own number.
    for (int b = 0; b < 256; ++b) t.toChar[b] = char16_t(b);
    iconv_t cd = iconv_open("UTF-16LE", name);
    if (cd == iconv_t(-1)) {
        qWarning("Code page %s is not available through iconv", name);
    } else {
        for (int b = 0x80; b < 256; ++b) {
            char in = char(b);
            char out[8];
            char* ip = &in;
            char* op = out;
            size_t inLeft = 1, outLeft = sizeof out;
            // Resets the conversion state, so that a byte iconv refused cannot affect the next
            // one.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            const size_t r = iconv(cd, &ip, &inLeft, &op, &outLeft);
            // Only a result of exactly one UTF-16 unit is taken. The low byte comes first: 0x05,
            // 0x01 gives 0x0105, "ą".
            if (r != size_t(-1) && inLeft == 0 && sizeof out - outLeft == 2)
                t.toChar[b] = char16_t(uchar(out[0]) | (uchar(out[1]) << 8));
        }
        iconv_close(cd);
    }
    t.IndexBytes();
    return t;
}

// Mazovia is the IBM PC code page 437 with the Polish letters put in place of some of its
// accented letters.
ByteTable MazoviaTable() {
    ByteTable t = TableFromIconv("IBM437");
    static const std::pair<uchar, char16_t> polish[] = {
        {0x86, u'ą'}, {0x8D, u'ć'}, {0x8F, u'Ą'}, {0x90, u'Ę'}, {0x91, u'ę'}, {0x92, u'ł'},
        {0x95, u'Ć'}, {0x98, u'Ś'}, {0x9C, u'Ł'}, {0x9E, u'ś'}, {0xA0, u'Ź'}, {0xA1, u'Ż'},
        {0xA2, u'ó'}, {0xA3, u'Ó'}, {0xA4, u'ń'}, {0xA5, u'Ń'}, {0xA6, u'ź'}, {0xA7, u'ż'}};
    for (const auto& [byte, ch] : polish) t.toChar[byte] = ch;
    // Without this second indexing "ą" would encode as "?", and byte 0x86 would still be found
    // under the "å" of page 437.
    t.IndexBytes();
    return t;
}

// Utf8 would fall to the windows-1250 default here, so EncodeText and DecodeText deal with it
// before calling.
const ByteTable& TableOf(CodePage cp) {
    static const ByteTable windows1250 = TableFromIconv("CP1250");
    static const ByteTable cp852 = TableFromIconv("IBM852");
    static const ByteTable mazovia = MazoviaTable();
    switch (cp) {
        case CodePage::Cp852:
            return cp852;
        case CodePage::Mazovia:
            return mazovia;
        default:
            return windows1250;
    }
}

// Drops punctuation and spaces, so "Windows-1250" and "windows 1250" both become the key
// "windows1250".
QString Folded(const QString& name) {
    QString s;
    for (QChar c : name)
        if (c.isLetterOrNumber()) s += c.toLower();
    return s;
}

}  // namespace

CodePage CodePageFromName(const QString& name, bool* ok) {
    const QString n = Folded(name);
    static const QHash<QString, CodePage> names = {
        {"utf8", CodePage::Utf8},          {"windows1250", CodePage::Windows1250},
        {"cp1250", CodePage::Windows1250}, {"win1250", CodePage::Windows1250},
        {"1250", CodePage::Windows1250},   {"ansi", CodePage::Windows1250},
        {"852", CodePage::Cp852},          {"cp852", CodePage::Cp852},
        {"ibm852", CodePage::Cp852},       {"latin2", CodePage::Cp852},
        {"dos852", CodePage::Cp852},       {"mazowia", CodePage::Mazovia},
        {"mazovia", CodePage::Mazovia}};
    const auto it = names.constFind(n);
    if (ok) *ok = it != names.constEnd();
    return it != names.constEnd() ? *it : CodePage::Utf8;
}

QByteArray EncodeText(const QString& text, CodePage cp) {
    if (cp == CodePage::Utf8) return text.toUtf8();
    const ByteTable& t = TableOf(cp);
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A surrogate pair is one character and gives one "?", not two.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            out += '?';
            continue;
        }
        const auto it = t.toByte.constFind(c.unicode());
        out += it != t.toByte.constEnd() ? char(*it) : '?';
    }
    return out;
}

QString DecodeText(const QByteArray& bytes, CodePage cp) {
    if (cp == CodePage::Utf8) return QString::fromUtf8(bytes);
    const ByteTable& t = TableOf(cp);
    QString out;
    out.reserve(bytes.size());
    // The cast matters where char is signed: byte 0xB9 would otherwise be a negative index.
    for (char b : bytes) out += QChar(t.toChar[uchar(b)]);
    return out;
}

QByteArray OctetsOfText(const QString& text) {
    const ByteTable& t = TableOf(CodePage::Windows1250);
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        // The table is asked first, then Latin-1: "ą" and "¹" both give byte 0xB9.
        const auto it = t.toByte.constFind(c.unicode());
        if (it != t.toByte.constEnd())
            out += char(*it);
        else if (c.unicode() < 0x100)
            out += char(c.unicode());
        else
            out += '?';
    }
    return out;
}

// Mazovia byte 0x86 read as windows-1250 shows "†"; it goes back to 0x86 and comes out as "ą".
QString DosTextToAnsi(const QString& dosText) {
    return DecodeText(OctetsOfText(dosText), CodePage::Mazovia);
}

QString DosTextToAnsi2(const QString& dosText) {
    return DecodeText(OctetsOfText(dosText), CodePage::Cp852);
}

}  // namespace trovela
