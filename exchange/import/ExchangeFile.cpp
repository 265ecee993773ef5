/*
 * Describes the records of the XML exchange file, writes such files in windows-1250 and reads them
 * back one record at a time. A layout ties each XML element to a database column, a written form
 * and two reading rules; the writer can follow it, while the reader gives plain strings that
 * ExchangeReadValue can convert. Writing runs Open, Record, Commit: text gathers in pending_ and
 * the first write error is kept until Finish. Reading feeds decoded pieces to a stream parser and
 * calls back as each record closes.
 */
#include "exchange/import/ExchangeFile.h"

#include <QBuffer>
#include <QDate>
#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <array>

#include "core/Values.h"

namespace trovela {

namespace {

using F = ExchangeForm;
using R = ExchangeRead;

// The card and window rules are kept apart because a field may be read differently, or not at all,
// by the one or the other: MC is None for card and Text for window.
ExchangeField Txt(const char* e, const char* c, R card = R::Text, R window = R::Text) {
    return {e, c, F::Text, card, window};
}
// Amounts are written through SqlFixed2b and by default read back as numbers.
ExchangeField Amt(const char* e, const char* c, R card = R::Number, R window = R::Number) {
    return {e, c, F::Amount, card, window};
}

ExchangeRecordDef MakeInvoice() {
    ExchangeRecordDef d{ExchangeRecordKind::Invoice, "FAKT", "Fakt", "IDf", {{"ID", "IDf"}, {"NRR", "NrR"}}, {}};
    // The writer walks this list from its start, so its order is the order of the elements in the
    // file. WSK stands twice and is written twice.
    d.fields = {
        Txt("IDF", "IDf", R::Key, R::None),
        Txt("IDODB", "IDodb"),
        Txt("IDPLAT", "IDplat"),
        Txt("ALIAS", "Alias"),
        Txt("NIP", "NIP"),
        Txt("NRR", "NrR"),
        Txt("REJ", "Rej"),
        Txt("NR", "Nr", R::Int, R::Int),
        Txt("ROK", "Rok"),
        Txt("MC", "Mc", R::None, R::Text),
        Txt("DWYS", "DWys"),
        Txt("DSP", "DSp"),
        Txt("RZAP", "RZap"),
        Txt("DNI", "Dni", R::Int, R::Int),
        Txt("DZAP", "DZap"),
        Amt("N0", "N0"),
        Amt("N1", "N1"),
        Amt("N2", "N2"),
        Amt("N3", "N3"),
        Amt("N4", "N4"),
        Amt("V1", "V1"),
        Amt("V2", "V2"),
        Amt("V3", "V3"),
        Amt("WART", "Wart"),
        Amt("ZAP", "Zap"),
        Amt("RAB", "Rab"),
        Amt("PRRAB", "PrRab"),
        Txt("NOTAT", "Notat", R::Text, R::NotatSlash),
        Txt("OWYST", "oWyst"),
        Txt("OODBI", "oOdbi"),
        Txt("BKNAZW", "BKnazw"),
        Txt("BKNR", "BKnr"),
        Txt("CEN", "Cen"),
        Txt("TYP", "Typ"),
        Txt("AKW", "Akw", R::None, R::None),
        Txt("NRRK", "NrRK"),
        Txt("DWYSK", "DWysK"),
        Amt("WZ", "Wz"),
        Txt("WSK", "Wsk"),
        Txt("NB", "NB", R::None, R::Text),
        Txt("WSK", "Wsk", R::None, R::None),
        {"WWART", "WWart", F::Number, R::None, R::None},
        Txt("WAL", "Wal", R::None, R::None),
        {"KURS", "Kurs", F::Number, R::None, R::None},
        {"KURSW", "KursW", F::Number, R::None, R::None},
        Txt("ANUL", "Anul"),
        // read by the invoice import window only, never written
        Txt("NRZ", "Zam", R::None, R::Text),
    };
    // The writer takes the first 46 entries; NRZ, the 47th, is only read. A new field to be
    // written has to stand before NRZ and raise this number.
    d.written = 46;
    return d;
}

ExchangeRecordDef MakeInvoiceLine() {
    ExchangeRecordDef d{ExchangeRecordKind::InvoiceLine, "FAKTSPEC", "Faktspec", "ID",
                        {{"ID", "ID"}, {"NrR", "NrR"}, {"Poz", "Poz"}}, {}};
    d.fields = {
        Txt("ID", "ID", R::Key, R::None),
        Txt("NRR", "NrR"),
        Txt("POZ", "Poz", R::Int, R::Int),
        Txt("IDF", "IDf"),
        Txt("IDT", "IDt"),
        Txt("IDK", "IDk"),
        Txt("KOD", "Kod"),
        Txt("NAZW", "Nazw"),
        {"IL", "il", F::Quantity, R::Number, R::Number},
        Txt("JM", "JM"),
        Amt("CN", "Cn"),
        Amt("CB", "Cb"),
        Txt("VAT", "Vat", R::Int, R::Int),
        Txt("NVAT", "NVat"),
        Txt("KODB", "KodB"),
        Txt("NAZWB", "NazwB"),
        {"ILB", "ilB", F::Quantity, R::Number, R::Number},
        Txt("JMB", "JMB"),
        Amt("CNB", "CnB"),
        Amt("CBB", "CbB"),
        Txt("VATB", "VatB", R::Int, R::Int),
        Txt("NVATB", "NVatB"),
        Amt("RAB", "Rab"),
        Amt("PRRAB", "PrRab"),
        Txt("KOR", "Kor"),
        Amt("CZ", "Cz"),
        Amt("CENA", "Cena"),
        Txt("RCEN", "RCen", R::Int, R::Int),
        Txt("DATA", "Data"),
        Txt("TYPD", "TypD"),
        Txt("PKWIU", "PKWiU", R::None, R::Text),
        Txt("ANUL", "Anul"),
        Txt("KA", "KA", R::None, R::KaDefault),
    };
    // KA, the 33rd entry, is only read; an empty value of it becomes "3" under the KaDefault rule.
    d.written = 32;
    return d;
}

ExchangeRecordDef MakeClient() {
    ExchangeRecordDef d{ExchangeRecordKind::Client, "KONTRAH", "kontrah", "ID", {{"ID", "ID"}}, {}};
    d.fields = {
        Txt("ID", "ID", R::Key, R::None),
        Txt("ALIASK", "Aliask"),
        Txt("IDZ", "IDz"),
        Txt("HASL", "Hasl"),
        Txt("NAZW", "Nazw"),
        Txt("NAZW2", "Nazw2"),
        Txt("UL", "Ul"),
        Txt("KODP", "KodP"),
        Txt("MIAS", "Mias"),
        Txt("NIP", "NIP"),
        Txt("REGON", "Regon"),
        Txt("OUP", "Oup"),
        Txt("T1", "t1"),
        Txt("T2", "t2"),
        Txt("MAIL", "Mail"),
        Txt("WWW", "WWW"),
        Txt("NOTATK", "Notatk"),
        Txt("WSKNOT", "WskNot"),
        Txt("BANK", "Bank"),
        Txt("NRKON", "NrKon"),
        Txt("CEG", "Ceg"),
        Amt("LIMITK", "LimitK"),
        Txt("ATRY", "Atry"),
        Txt("IDPLAT", "IDplat"),
        Txt("GK", "Gk"),
        Txt("KC", "Kc"),
        Txt("FP", "Fp"),
        Txt("DNI", "Dni", R::Int, R::Int),
        Amt("OBR", "Obr"),
        Amt("ZAL", "Zal"),
        // written as an amount, read back as text
        Amt("CEN", "Cen", R::Text, R::Text),
        Txt("RABT", "RabT"),
        Amt("RAB", "Rab"),
        Txt("DZ", "DZ"),
        Txt("ANUL", "Anul"),
        Txt("T1O", "t1o"),
        Txt("T2O", "t2o"),
    };
    // T1O and T2O come after the 35 written entries and are only read.
    d.written = 35;
    return d;
}

ExchangeRecordDef MakeGoods() {
    ExchangeRecordDef d{ExchangeRecordKind::Goods, "TOWAR", "towar", "ID", {{"ID", "ID"}}, {}};
    // Some elements differ in name from their column, such as CN for CN1 and GRUPA for Gr. Unlike
    // in the other layouts, the ID is read under the window rule too.
    d.fields = {
        Txt("ID", "ID", R::Key, R::Key),
        Txt("KOD", "Kod"),
        Txt("NAZW", "Nazw"),
        Txt("JM", "JM"),
        // the column keeps whole numbers
        Txt("VAT", "Vat", R::Int, R::Int),
        Txt("NVAT", "NVat"),
        Txt("PKWIU", "Pkw"),
        Amt("CN", "CN1"),
        Amt("CB", "CB1"),
        Amt("CZ", "Cz"),
        Amt("CD", "Cd"),
        Txt("GRUPA", "Gr"),
        Txt("OPIS", "Opis"),
        Txt("WWW", "WWW"),
    };
    d.written = 14;
    return d;
}

// ExchangeRecord uses the kind's number as the index, so the order here has to follow the enum.
// The array is built at the first call and lives to the end of the program, so the references and
// pointers handed out stay valid.
const std::array<ExchangeRecordDef, 4>& Defs() {
    static const std::array<ExchangeRecordDef, 4> defs = {MakeInvoice(), MakeInvoiceLine(),
                                                          MakeClient(), MakeGoods()};
    return defs;
}

// ---- encoding -----------------------------------------------------------------------------

// Unicode → windows-1250 byte for the upper half; characters outside become character
// references.
const QHash<char16_t, char>& UpperHalf1250() {
    // Made by decoding the bytes 0x80 to 0xFF and turning the result round, so that writing agrees
    // with FromWindows1250. This needs one character per byte, as i indexes both the text and the
    // bytes.
    static const QHash<char16_t, char> table = [] {
        QHash<char16_t, char> t;
        QByteArray bytes;
        for (int b = 0x80; b <= 0xFF; ++b) bytes += char(b);
        const QString text = FromWindows1250(bytes);
        // Characters below 0xA0 are control characters and get no entry; AppendEncoded writes them
        // as references instead.
        for (int i = 0; i < text.size(); ++i)
            if (text[i].unicode() >= 0xA0) t.insert(text[i].unicode(), bytes[i]);
        return t;
    }();
    return table;
}

// Takes finished markup, after escaping, so the "&" of the references made here is not escaped
// again. A character of the code page becomes one byte; another, such as the arrow U+2192, becomes
// "&#8594;".
void AppendEncoded(QByteArray& out, const QString& text) {
    const auto& upper = UpperHalf1250();
    const auto kept = [](char16_t c) { return c < 0x80 && (c >= 0x20 || c == '\t' || c == '\n' || c == '\r'); };
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A run of characters XML allows below 128: the same bytes, copied at once.
        if (qsizetype j = i; kept(text[j].unicode())) {
            while (j < text.size() && kept(text[j].unicode())) ++j;
            const qsizetype at = out.size();
            out.resize(at + (j - i));
            char* to = out.data() + at;
            for (qsizetype k = i; k < j; ++k) *to++ = char(text[k].unicode());
            // The loop's own step then lands on j, the first character not yet copied.
            i = j - 1;
            continue;
        }
        const char16_t c = text[i].unicode();
        if (c < 0x80) continue;  // the characters XML 1.0 does not allow are left out
        const auto it = upper.constFind(c);
        if (it != upper.constEnd()) {
            out += *it;
            continue;
        }
        char32_t code = c;
        // A surrogate pair is one character and gets one reference: U+1F600 becomes "&#128512;",
        // and the second half is stepped over. Half a pair, U+FFFE and U+FFFF are dropped, since
        // XML allows no reference to them.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, text[i + 1].unicode());
            ++i;
        } else if (QChar::isSurrogate(c) || c == 0xFFFE || c == 0xFFFF) {
            continue;
        }
        out += "&#" + QByteArray::number(uint(code)) + ';';
    }
}

// Escaped(s, attribute) appended to out.
void AppendEscaped(QString& out, const QString& s, bool attribute) {
    // Stretches without special characters are copied in one go: for "a<b", "a" is added before
    // the "&lt;", and "b" by the append after the loop.
    const QStringView text(s);
    qsizetype plain = 0;  // the start of the characters still to be copied as they stand
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // A double quote is escaped only in an attribute, where it would end the value.
        if (c != u'&' && c != u'<' && c != u'>' && (c != u'"' || !attribute)) continue;
        out.append(text.mid(plain, i - plain));
        out += c == u'&' ? u"&amp;" : c == u'<' ? u"&lt;" : c == u'>' ? u"&gt;" : u"&quot;";
        plain = i + 1;
    }
    out.append(text.mid(plain));
}

QString Escaped(const QString& s, bool attribute) {
    QString out;
    out.reserve(s.size() + 8);
    AppendEscaped(out, s, attribute);
    return out;
}

// The month names as the program's date format writes them.
const char* const MonthNames[12] = {"styczeń",  "luty",     "marzec",   "kwiecień",
                                    "maj",      "czerwiec", "lipiec",   "sierpień",
                                    "wrzesień", "październik", "listopad", "grudzień"};

// ---- decoding -----------------------------------------------------------------------------

// Turns the file's bytes into text piece by piece, in the code page the file declares.
class PieceDecoder {
  public:
    // A byte order mark decides first, then the encoding named in the XML declaration; with
    // neither, the file is taken as UTF-8, the default of XML. It must run before the first
    // Decode.
    bool Choose(const QByteArray& head, QString* error) {
        if (head.startsWith("\xEF\xBB\xBF")) {
            utf_ = QStringDecoder(QStringDecoder::Utf8);
            // The mark's three bytes are cut off the first piece, so they do not reach the parser
            // as a character.
            skip_ = 3;
            return true;
        }
        if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF")) {
            // The UTF-16 decoder reads the mark itself to learn the byte order, so nothing is
            // skipped here.
            utf_ = QStringDecoder(QStringDecoder::Utf16);
            return true;
        }
        static const QRegularExpression decl(
            R"(^\s*<\?xml[^>]*?encoding\s*=\s*["']([A-Za-z0-9._:\-]{1,40})["'])");
        // The declaration is matched as Latin-1, which gives a character for any byte, because the
        // real encoding is not known yet.
        const QRegularExpressionMatch m = decl.match(QString::fromLatin1(head.left(512)));
        const QString name = m.hasMatch() ? m.captured(1).toLower() : QString("utf-8");
        if (name == "utf-8" || name == "utf8") {
            utf_ = QStringDecoder(QStringDecoder::Utf8);
            return true;
        }
        if (name == "iso-8859-1" || name == "latin1" || name == "us-ascii" || name == "ascii") {
            utf_ = QStringDecoder(QStringDecoder::Latin1);
            return true;
        }
        bool known = false;
        const CodePage cp = CodePageFromName(name, &known);
        if (known && cp != CodePage::Utf8) {
            // The character of every byte, as the code page decodes it.
            QByteArray bytes(256, '\0');
            for (int b = 0; b < 256; ++b) bytes[b] = char(b);
            const QString chars = DecodeText(bytes, cp);
            for (int b = 0; b < 256; ++b) chars_[size_t(b)] = chars.at(b).unicode();
            single_ = true;
            return true;
        }
        // A name not settled above is offered to Qt, whose choice of further encodings depends on
        // how it was built.
        QStringDecoder other(name.toLatin1().constData());
        if (other.isValid()) {
            utf_ = std::move(other);
            return true;
        }
        *error = "Nieobsługiwane kodowanie pliku: " + m.captured(1);
        return false;
    }
    // The pieces must come in file order: a multi-byte character cut at the end of one piece is
    // held in utf_ and completed by the next. Single-byte pages need no such memory.
    QString Decode(QByteArray piece) {
        if (skip_ > 0) {
            piece.remove(0, skip_);
            skip_ = 0;
        }
        if (single_) {
            QString out(piece.size(), Qt::Uninitialized);
            char16_t* to = reinterpret_cast<char16_t*>(out.data());
            for (const char b : std::as_const(piece)) *to++ = chars_[uchar(b)];
            return out;
        }
        return utf_.decode(piece);
    }
    // A single-byte page has a character for each byte, so only the Qt decoders can report an
    // error.
    bool Failed() const { return !single_ && utf_.hasError(); }

  private:
    QStringDecoder utf_;
    std::array<char16_t, 256> chars_{};  // a single-byte code page's character of every byte
    bool single_ = false;
    int skip_ = 0;
};

// A loop over the parser's tokens that feeds more data whenever the parser runs dry. Records are
// handed to each as they close, not at the end, so a false answer may come after earlier records
// were already delivered; a caller that needs all or nothing has to collect them or be able to
// undo.
bool ReadFromDevice(QIODevice& in, qint64 total,
                    const std::function<bool(const ExchangeFileRecord&)>& each, QString* error,
                    const ExchangeReadLimits& limits,
                    const std::function<void(qint64, qint64)>& progress,
                    const std::function<bool(const ExchangeFileRoot&)>& root) {
    constexpr qint64 Piece = 64 * 1024;
    auto fail = [&](const QString& text) {
        if (error) *error = text;
        return false;
    };
    // Peeking leaves the bytes in the device, so the first feed reads them again from the start.
    const QByteArray head = in.peek(1024);
    PieceDecoder decoder;
    QString why;
    if (!decoder.Choose(head, &why)) return fail(why);

    QXmlStreamReader xr;
    // A name with an undeclared prefix then does not stop the parser.
    xr.setNamespaceProcessing(false);
    qint64 fedChars = 0, readBytes = 0;
    auto feed = [&]() -> bool {
        if (in.atEnd()) return false;
        const QByteArray piece = in.read(Piece);
        if (piece.isEmpty()) return false;
        readBytes += piece.size();
        const QString text = decoder.Decode(piece);
        fedChars += text.size();
        xr.addData(text);
        if (progress) progress(readBytes, total);
        return true;
    };
    // The first piece is fed apart from the loop so that an empty file gets its own message rather
    // than an XML error.
    bool more = feed();
    if (decoder.Failed()) return fail("Plik nie jest zapisany w kodowaniu, które deklaruje");
    if (!more) return fail("Plik jest pusty");

    int depth = 0;
    bool rootSeen = false, rootClosed = false;
    ExchangeFileRecord rec;
    QString field, value;
    int elements = 0;
    qint64 number = 0;
    const QString recordLabel = "Rekord ";
    while (true) {
        const QXmlStreamReader::TokenType t = xr.readNext();
        if (xr.hasError()) {
            // This error means only that the parser has used up the data given so far. It can be
            // resumed: after addData the next readNext goes on where it stopped.
            if (xr.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
                // The difference is the text fed but not yet parsed. It grows when one token spans
                // many pieces, and the limit keeps such a token from filling the memory.
                if (fedChars - xr.characterOffset() > limits.maxBacklogBytes)
                    return fail("Plik zawiera za długi element (wiersz " +
                                QString::number(xr.lineNumber()) + ")");
                if (feed()) {
                    if (decoder.Failed())
                        return fail("Plik nie jest zapisany w kodowaniu, które deklaruje");
                    continue;
                }
                // With the input used up, this is a proper end only if the root element has been
                // closed.
                if (rootClosed) return true;
                if (!rootSeen) return fail("Plik nie zawiera dokumentu XML");
                return fail("Plik XML jest niekompletny (wiersz " +
                            QString::number(xr.lineNumber()) + ")");
            }
            return fail("Błąd w pliku XML (wiersz " + QString::number(xr.lineNumber()) +
                        ", kolumna " + QString::number(xr.columnNumber()) + "): " +
                        xr.errorString());
        }
        switch (t) {
            case QXmlStreamReader::DTD:
            // The predefined entities such as "&amp;" and character references arrive as
            // Characters, so what the writer escapes does not end up here.
            case QXmlStreamReader::EntityReference:
                return fail("Plik zawiera deklarację typu dokumentu lub encje; takiego pliku "
                            "nie można importować");
            case QXmlStreamReader::StartElement:
                // Depth 1 is the root, depth 2 a record, depth 3 a field of the record; anything
                // deeper only adds its text to that field. The element names of the root and the
                // records are not checked here.
                ++depth;
                if (depth == 1) {
                    rootSeen = true;
                    if (root) {
                        ExchangeFileRoot r;
                        r.name = xr.name().toString();
                        // An overlong value on the root is shortened, while on a record it ends
                        // the reading with an error.
                        for (const QXmlStreamAttribute& a : xr.attributes())
                            r.attributes.insert(a.name().toString(),
                                                a.value().left(limits.maxValueChars).toString());
                        if (!root(r)) return fail("Przerwano");
                    }
                } else if (depth == 2) {
                    rec = ExchangeFileRecord();
                    rec.number = ++number;
                    elements = 0;
                    for (const QXmlStreamAttribute& a : xr.attributes()) {
                        if (a.value().size() > limits.maxValueChars)
                            return fail(recordLabel + QString::number(number) +
                                        ": za długa wartość atrybutu " + a.name().toString());
                        // The attribute tab names the record's layout and is kept apart from the
                        // others; the match is case-sensitive.
                        if (a.name() == u"tab") rec.tab = a.value().toString();
                        else rec.attributes.insert(a.name().toString(), a.value().toString());
                    }
                } else if (depth == 3) {
                    if (++elements > limits.maxElementsPerRecord)
                        return fail(recordLabel + QString::number(number) +
                                    ": za dużo elementów");
                    field = xr.name().toString();
                    value.clear();
                } else if (depth > limits.maxDepth) {
                    return fail(recordLabel + QString::number(number) +
                                ": za głęboko zagnieżdżone elementy");
                }
                break;
            case QXmlStreamReader::EndElement:
                if (depth == 3) {
                    // The first element of a name wins, so the second WSK of an invoice is passed
                    // over. An element without text is stored as "", which tells it from one that
                    // is absent.
                    if (!rec.elements.contains(field)) rec.elements.insert(field, value);
                } else if (depth == 2) {
                    if (each && !each(rec)) return fail("Przerwano");
                } else if (depth == 1) {
                    rootClosed = true;
                }
                --depth;
                break;
            case QXmlStreamReader::Characters:
                if (depth >= 3) {
                    // The size is tested before the text is added, since one value can arrive in
                    // several Characters tokens and the sum is what counts.
                    if (value.size() + xr.text().size() > limits.maxValueChars)
                        return fail(recordLabel + QString::number(number) + ": element " +
                                    field + " ma za długą wartość");
                    // Text of nested elements joins the value in reading order: x, then y in an
                    // inner element, then z gives "xyz".
                    value += xr.text();
                }
                break;
            case QXmlStreamReader::EndDocument:
                if (!in.atEnd()) {
                    // Anything after the root but white space is refused.
                    const QByteArray rest = in.read(Piece);
                    if (!decoder.Decode(rest).trimmed().isEmpty())
                        return fail("Błąd w pliku XML: dane po zakończeniu dokumentu");
                }
                return true;
            default:
                break;
        }
    }
}

}  // namespace

const ExchangeRecordDef& ExchangeRecord(ExchangeRecordKind kind) { return Defs()[int(kind)]; }

const ExchangeRecordDef* ExchangeRecordOfTab(const QString& tab, bool ignoreCase) {
    for (const ExchangeRecordDef& d : Defs())
        if (tab.compare(QLatin1String(d.tab), ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0)
            return &d;
    // Null means that the name belongs to none of the four layouts.
    return nullptr;
}

QString ExchangeValueText(const QVariant& value, ExchangeForm form) {
    switch (form) {
        case ExchangeForm::Text: return VariantToStr(value);
        case ExchangeForm::Amount: return SqlFixed2b(value);
        case ExchangeForm::Quantity: return FormatFixed3(value);
        case ExchangeForm::Number: return VariantToSqlNumber(value);
        case ExchangeForm::Rate: return SqlFixed4(value);
        case ExchangeForm::Short: return SqlRound2(value);
    }
    return {};
}

QVariant ExchangeReadValue(const QString& text, ExchangeRead how) {
    switch (how) {
        // An invalid QVariant, so a field that is not to be read differs from one read as an empty
        // text.
        case ExchangeRead::None: return {};
        case ExchangeRead::Key:
        case ExchangeRead::Text: return VariantToStr(text);
        case ExchangeRead::Int: return VariantToInt(text);
        case ExchangeRead::Number: return VariantToFloat(text);
        case ExchangeRead::NotatSlash: {
            QString s = VariantToStr(text);
            const qsizetype p = s.indexOf(u'/');
            // Only the first slash is changed: "a/b/c" becomes "a|b/c".
            if (p >= 0) s[p] = u'|';
            return s;
        }
        case ExchangeRead::KaDefault: {
            const QString s = VariantToStr(text);
            return s.isEmpty() ? QString("3") : s;
        }
    }
    return {};
}

// 5 March 2024 gives "05 marzec 2024". The date must be valid, because its month less one is the
// index into MonthNames.
QString ExchangeFileDate(const QDate& date) {
    return QString("%1 %2 %3")
        .arg(date.day(), 2, 10, QChar('0'))
        .arg(QString::fromUtf8(MonthNames[date.month() - 1]))
        .arg(date.year(), 4, 10, QChar('0'));
}

// ---- writer ---------------------------------------------------------------------------------

ExchangeFileWriter::~ExchangeFileWriter() { Cancel(); }

bool ExchangeFileWriter::Open(const QString& path, const QDate& date,
                              const QList<std::pair<QString, QString>>& rootAttributes) {
    // Drops a file still being written and its waiting text, so one writer can be used for several
    // files in turn.
    Cancel();
    error_.clear();
    records_ = 0;
    finished_ = false;
    // QSaveFile writes to a temporary file and replaces the target only at commit, so an existing
    // file stays whole if the export fails.
    file_ = std::make_unique<QSaveFile>(path);
    if (!file_->open(QIODevice::WriteOnly)) {
        error_ = "Nie można zapisać pliku " + path + ": " + file_->errorString();
        file_.reset();
        return false;
    }
    // The encoding declared here has to match what AppendEncoded writes.
    Put("<?xml version=\"1.0\" encoding=\"windows-1250\"?>\r\n");
    Put("<DOKUMENT wersja=\"2.00\" firma=\"Quilmoro\" produkt=\"" +
        Escaped(QString(ExchangeMakerAddress) + " Faktura Trovela", true) + "\" data=\"" +
        Escaped(ExchangeFileDate(date), true) + "\"");
    // Only the values are escaped; the names go in as they are and must be valid XML names.
    for (const auto& [name, text] : rootAttributes)
        Put(" " + name + "=\"" + Escaped(VariantToStr(text), true) + "\"");
    Put(">\r\n");
    return true;
}

// The keys of values must be column names in lower case: the column "IDf" is looked up as "idf". A
// column missing from values is written as the text of an empty value.
void ExchangeFileWriter::Record(const ExchangeRecordDef& def,
                                const QHash<QString, QVariant>& values) {
    if (!file_) return;
    // The definitions' column names live as long as the program: each is lowered once.
    thread_local QHash<const char*, QString> lowered;
    auto value = [&](const char* column) {
        auto it = lowered.constFind(column);
        if (it == lowered.constEnd()) it = lowered.insert(column, QString(column).toLower());
        return values.value(*it);
    };
    QList<std::pair<QString, QString>> attributes, elements;
    for (const auto& [name, column] : def.attributes)
        attributes.append({QString(name), VariantToStr(value(column))});
    for (int i = 0; i < def.written; ++i) {
        const ExchangeField& f = def.fields[i];
        elements.append({QString(f.element), ExchangeValueText(value(f.column), f.form)});
    }
    // The reader takes the record's layout name from this same attribute, tab.
    Record("tab", def.tab, attributes, elements);
}

// Uses nothing of the writer's state, so a record's text can be built beforehand and passed to
// RecordTextAppend later.
QString ExchangeFileWriter::RecordText(const QString& kindAttribute, const QString& kind,
                                       const QList<std::pair<QString, QString>>& attributes,
                                       const QList<std::pair<QString, QString>>& elements) {
    QString s;
    s.reserve(64 + elements.size() * 24);
    auto attribute = [&s](const QString& name, const QString& text) {
        s += QChar(' ');
        s += name;
        s += QLatin1String("=\"");
        AppendEscaped(s, text, true);
        s += QChar('"');
    };
    s += QLatin1String("<ZAPIS");
    attribute(kindAttribute, kind);
    for (const auto& [name, text] : attributes) attribute(name, text);
    s += QChar('>');
    for (const auto& [name, text] : elements) {
        s += QChar('<');
        s += name;
        // The short form reads back as an empty text, the same as an element with nothing in it.
        if (text.isEmpty()) {
            s += QLatin1String("/>");
            continue;
        }
        s += QChar('>');
        AppendEscaped(s, text, false);
        s += QLatin1String("</");
        s += name;
        s += QChar('>');
    }
    s += QLatin1String("</ZAPIS>\r\n");
    return s;
}

void ExchangeFileWriter::Record(const QString& kindAttribute, const QString& kind,
                                const QList<std::pair<QString, QString>>& attributes,
                                const QList<std::pair<QString, QString>>& elements) {
    if (!file_) return;
    RecordTextAppend(RecordText(kindAttribute, kind, attributes, elements));
}

// Both Record forms end here, so records_ counts each record once. The text must already be
// escaped and complete, as it goes into the file unchanged but for the encoding.
void ExchangeFileWriter::RecordTextAppend(const QString& text) {
    if (!file_) return;
    Put(text);
    ++records_;
}

void ExchangeFileWriter::Put(const QString& text) {
    pending_ += text;
    // Tested after the whole text is added, so a surrogate pair inside it is not split between two
    // flushes.
    if (pending_.size() >= 256 * 1024) Flush();
}

void ExchangeFileWriter::Flush() {
    if (!file_ || pending_.isEmpty()) return;
    QByteArray bytes;
    bytes.reserve(pending_.size() + 64);
    AppendEncoded(bytes, pending_);
    // Cleared even if the write then fails. The failure is kept in error_, the first one only, and
    // comes out at Finish; until then calls to Record go on without a sign of it.
    pending_.clear();
    if (file_->write(bytes) != bytes.size() && error_.isEmpty())
        error_ = "Błąd zapisu pliku " + file_->fileName() + ": " + file_->errorString();
}

bool ExchangeFileWriter::Finish() {
    if (!file_) {
        // An earlier error, such as one from Open, is more telling and is not replaced.
        if (error_.isEmpty()) error_ = "Plik nie został otwarty";
        return false;
    }
    // The flag keeps the closing tag from being written twice when Finish is called before Commit,
    // which calls it again. Records have to be added before the first Finish, as the root is
    // closed by then.
    if (!finished_) {
        Put("</DOKUMENT>\r\n");
        Flush();
        finished_ = true;
    }
    if (!error_.isEmpty()) {
        // Gives up the temporary file but leaves error_ for the caller to read.
        Cancel();
        return false;
    }
    return true;
}

bool ExchangeFileWriter::Commit() {
    if (!Finish()) return false;
    if (!file_->commit()) {
        // The message needs the file's name and error, so it is made before the file is released.
        error_ = "Błąd zapisu pliku " + file_->fileName() + ": " + file_->errorString();
        file_.reset();
        return false;
    }
    file_.reset();
    return true;
}

// May be called with no file open, as Open and the destructor do. Waiting text is dropped too, or
// it would turn up at the start of the next file.
void ExchangeFileWriter::Cancel() {
    pending_.clear();
    if (file_) file_->cancelWriting();
    file_.reset();
}

// ---- reader ---------------------------------------------------------------------------------

bool ReadExchangeFile(const QString& path,
                      const std::function<bool(const ExchangeFileRecord&)>& each, QString* error,
                      const ExchangeReadLimits& limits,
                      const std::function<void(qint64, qint64)>& progress,
                      const std::function<bool(const ExchangeFileRoot&)>& root) {
    QFile f(path);
    // The isFile test refuses a folder, which has no content to read.
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly)) {
        if (error) *error = "Nie znaleziono podanego pliku " + path;
        return false;
    }
    return ReadFromDevice(f, f.size(), each, error, limits, progress, root);
}

bool ReadExchangeBytes(const QByteArray& bytes,
                       const std::function<bool(const ExchangeFileRecord&)>& each, QString* error,
                       const ExchangeReadLimits& limits,
                       const std::function<bool(const ExchangeFileRoot&)>& root) {
    QBuffer b;
    b.setData(bytes);
    b.open(QIODevice::ReadOnly);
    // Bytes in memory take the same path as a file, only with no progress reported.
    return ReadFromDevice(b, bytes.size(), each, error, limits, {}, root);
}

}  // namespace trovela
