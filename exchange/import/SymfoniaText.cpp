/*
 * Reads the text of a Symfonia file into a tree of blocks and writes such blocks back as text. The
 * reader goes line by line with a stack of open blocks, and each block sits in one flat list where
 * parents, children and top-level blocks are named by index. Structural errors are collected with
 * their line numbers and do not stop the reading, so the caller has to look at them before using
 * the blocks. The writer cleans names, keys and values of the characters that would break this
 * structure, and keeps the text in Unicode until its bytes are asked for.
 */
#include "exchange/import/SymfoniaText.h"

#include <QFile>

#include "core/CodePages.h"
#include "core/Texts.h"
#include "core/Values.h"

namespace trovela {
namespace {

// The nested blocks that Symfonia reads with a loop of their own: TABs in their lines are deleted,
// not turned into blanks.
bool IsInnerLoopBlock(const QString& name) {
    static const QStringList names = {"Notatka_Dl", "Nazwa_Dl", "Handel_RL", "Dane nabywcy",
                                      "Dane odbiorcy", "Zapis", "Rejestr"};
    return names.contains(name);
}

// Leading and trailing blanks and control characters removed.
QString TrimControls(const QString& s) {
    // Cuts every character up to the blank, U+0020; a no-break space stays, unlike with
    // QString::trimmed.
    qsizetype a = 0, b = s.size();
    while (a < b && s[a].unicode() <= ' ') ++a;
    while (b > a && s[b - 1].unicode() <= ' ') --b;
    return s.mid(a, b - a);
}

QString Where(int line) { return QStringLiteral("Wiersz %1: ").arg(line); }

}  // namespace

// With a repeated key the last entry wins. An absent key and an empty value both give an empty
// string; Has tells them apart.
QString SymfoniaBlock::Value(const QString& key) const {
    for (qsizetype i = entries.size() - 1; i >= 0; --i)
        if (entries[i].child < 0 && entries[i].key == key) return entries[i].value;
    return {};
}

bool SymfoniaBlock::Has(const QString& key) const {
    for (const SymfoniaEntry& e : entries)
        if (e.child < 0 && e.key == key) return true;
    return false;
}

// Direct children only, in the order of the file; an empty name takes them all. The index b is not
// checked.
QList<int> SymfoniaFile::Children(int b, const QString& name) const {
    QList<int> out;
    for (const SymfoniaEntry& e : blocks[size_t(b)].entries)
        if (e.child >= 0 && (name.isEmpty() || blocks[size_t(e.child)].name == name)) out << e.child;
    return out;
}

SymfoniaFile ReadSymfoniaText(const QString& text) {
    SymfoniaFile f;
    QList<int> open;  // the open blocks, innermost last
    bool inner = false;  // inside a block read by an inner loop (depth 2 and below it)
    qsizetype pos = 0;
    const qsizetype n = text.size();
    int lineNo = 0;
    while (pos < n) {
        qsizetype end = pos;
        while (end < n && text[end] != QChar('\r') && text[end] != QChar('\n')) ++end;
        QString raw = text.mid(pos, end - pos);
        pos = end;
        if (pos < n) {
            // CR LF, a lone CR and a lone LF each end one line. Empty lines are counted too, so
            // the numbers in the messages match what an editor shows.
            const bool cr = text[pos] == QChar('\r');
            ++pos;
            if (cr && pos < n && text[pos] == QChar('\n')) ++pos;
        }
        ++lineNo;

        // Depends on the lines before this one: the line that opens an inner block is still read
        // the outer way. Inside such a block "a", TAB, "b" becomes "ab", elsewhere "a b".
        if (inner)
            raw.remove(QChar('\t'));
        else
            raw.replace(QChar('\t'), QChar(' '));
        const QString line = TrimControls(raw);
        const qsizetype brace = line.indexOf(QChar('{'));
        const qsizetype eq = line.indexOf(QChar('='));
        if (brace >= 0) {
            SymfoniaBlock b;
            b.name = line.left(brace);
            b.line = lineNo;
            b.parent = open.isEmpty() ? -1 : open.last();
            b.depth = int(open.size()) + 1;
            // A line such as "opis=a{b" is reported but still opens a block, so that the "}" that
            // follows finds its partner and one mistake does not upset the rest of the file.
            if (eq >= 0 && eq < brace)
                f.errors << Where(lineNo) + QStringLiteral("znak „{” w wartości klucza „%1”")
                                                .arg(TrimControls(line.left(eq)));
            else if (brace != line.size() - 1)
                f.errors << Where(lineNo) + QStringLiteral("tekst po znaku „{”");
            // Blocks are kept by index, because adding to the list may move them and a pointer or
            // reference would not survive.
            const int index = int(f.blocks.size());
            f.blocks.push_back(std::move(b));
            if (open.isEmpty())
                f.top << index;
            else
                f.blocks[size_t(open.last())].entries << SymfoniaEntry{{}, {}, lineNo, index};
            open << index;
            // Only a block directly inside a top-level one switches the mode on. Blocks nested
            // deeper inherit it, and it ends when fewer than two blocks are open.
            if (open.size() == 2 && IsInnerLoopBlock(f.blocks[size_t(index)].name)) inner = true;
        } else if (line == QLatin1String("}")) {
            if (open.isEmpty()) {
                f.errors << Where(lineNo) + QStringLiteral("„}” bez otwartego bloku");
            } else {
                open.removeLast();
                if (open.size() < 2) inner = false;
            }
        } else if (eq >= 0) {
            // The first "=" splits the line, so "kod = A=B" gives the key "kod" and the value
            // "A=B". A pair outside any block is dropped without an error.
            if (!open.isEmpty())
                f.blocks[size_t(open.last())].entries
                    << SymfoniaEntry{TrimControls(line.left(eq)), TrimControls(line.mid(eq + 1)), lineNo, -1};
        } else if (line.contains(QChar('}'))) {
            // Reached by a line such as "}x". A "}" after an "=" was taken as part of the value
            // above, and other text without "=" or braces is ignored.
            f.errors << Where(lineNo) + QStringLiteral("niepoprawne zamknięcie bloku „%1”").arg(line);
        }
    }
    f.lines = lineNo;
    // Goes from the outermost block inwards, naming the line where each was opened.
    for (int b : open)
        f.errors << Where(f.blocks[size_t(b)].line) +
                        QStringLiteral("blok „%1{” nie jest zamknięty").arg(f.blocks[size_t(b)].name);
    return f;
}

SymfoniaFile ReadSymfoniaBytes(const QByteArray& bytes) { return ReadSymfoniaText(FromWindows1250(bytes)); }

// False means only that the file could not be opened. Errors in its structure still give true and
// wait in out->errors.
bool ReadSymfoniaFile(const QString& path, SymfoniaFile* out, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("Nie można otworzyć pliku %1: %2").arg(path, file.errorString());
        return false;
    }
    *out = ReadSymfoniaBytes(file.readAll());
    return true;
}

namespace {

// SymfoniaValue of the value appended to out.
void AppendSymfoniaValue(QString& out, QStringView value) {
    const qsizetype n = value.size();
    qsizetype plain = 0;  // the start of the characters still to be copied as they stand
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = value[i].unicode();
        // Braces become round brackets because the reader takes any "{" in a line as the start of
        // a block; line ends and TABs become blanks.
        if (c != u'\r' && c != u'\n' && c != u'\t' && c != u'{' && c != u'}') continue;
        out.append(value.mid(plain, i - plain));
        if (c == u'{') out += QChar('(');
        else if (c == u'}') out += QChar(')');
        else out += QChar(' ');
        // Skips the LF of a CR LF pair, so a line break gives one blank and not two.
        if (c == u'\r' && i + 1 < n && value[i + 1] == QChar('\n')) ++i;
        plain = i + 1;
    }
    out.append(value.mid(plain));
}

}  // namespace

QString SymfoniaValue(const QString& value) {
    QString out;
    out.reserve(value.size());
    AppendSymfoniaValue(out, value);
    return out;
}

void SymfoniaWriter::Indent() {
    for (int i = 0; i < depth_; ++i) text_ += QChar('\t');
}

void SymfoniaWriter::Open(const QString& name) {
    Indent();
    AppendSymfoniaValue(text_, name);
    text_ += QLatin1String("{\r\n");
    ++depth_;
}

void SymfoniaWriter::Key(const QString& key, const QString& value) {
    Indent();
    AppendSymfoniaValue(text_, key);
    text_ += QLatin1String(" =");
    AppendSymfoniaValue(text_, value);
    text_ += QLatin1String("\r\n");
}

void SymfoniaWriter::Close() {
    // The depth is lowered before the indent, which puts the brace under the line that opened the
    // block.
    if (depth_ > 0) --depth_;
    Indent();
    text_ += QLatin1String("}\r\n");
}

void SymfoniaWriter::Note(const QString& name, const QString& key, const QString& value) {
    Open(name);
    Key(key, value);
    Close();
}

// The text in windows-1250: the characters below 128 are the same bytes there, copied by runs; the
// others go through the code page's table.
QByteArray SymfoniaWriter::Bytes() const {
    QByteArray out;
    out.reserve(text_.size());
    const QStringView text(text_);
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Each round takes a run below 128 and then one above it, so "Kod łą" gives "Kod " copied
    // directly and "łą" through the table. Both halves of a surrogate pair fall in the same run.
    while (i < n) {
        qsizetype j = i;
        while (j < n && text[j].unicode() < 0x80) ++j;
        if (j > i) out += text.mid(i, j - i).toLatin1();
        i = j;
        while (j < n && text[j].unicode() >= 0x80) ++j;
        if (j > i) out += ToWindows1250(text.mid(i, j - i).toString());
        i = j;
    }
    return out;
}

QString WriteSymfoniaText(const SymfoniaFile& file) {
    SymfoniaWriter w;
    // A place to come back to: the block and its next entry. The stack stands in for recursion, so
    // deep nesting does not use up the call stack.
    struct Frame {
        int block;
        qsizetype next;
    };
    for (int t : file.top) {
        std::vector<Frame> stack{{t, 0}};
        w.Open(file.blocks[size_t(t)].name);
        while (!stack.empty()) {
            Frame& fr = stack.back();
            const SymfoniaBlock& b = file.blocks[size_t(fr.block)];
            if (fr.next >= b.entries.size()) {
                w.Close();
                stack.pop_back();
                continue;
            }
            // The step forward comes before the push below, which may move the stack's frames and
            // leave fr dangling; e points into the file and stays valid.
            const SymfoniaEntry& e = b.entries[fr.next++];
            if (e.child >= 0) {
                w.Open(file.blocks[size_t(e.child)].name);
                stack.push_back({e.child, 0});
            } else {
                w.Key(e.key, e.value);
            }
        }
    }
    return w.Text();
}

QString SymfoniaGroup(const QString& kind, const QString& catalogue) {
    // The kind is looked for between two "\@" marks and all that follows is the group: kind
    // "Towary" in "\@Towary\@Farby" gives "Farby". Without a match the group is empty.
    const QString prefix = QStringLiteral("\\@") + LineBreaksToSpaces(kind).trimmed() + QStringLiteral("\\@");
    const qsizetype at = catalogue.indexOf(prefix);
    return at < 0 ? QString() : catalogue.mid(at + prefix.size());
}

QString SymfoniaPrice4(double value) { return SqlFixed4(value); }
// Rounded to three places and filled up with nine zeros, twelve in all: 1.5 gives
// "1.500000000000". Amounts reach the same twelve from two places and ten zeros.
QString SymfoniaQuantity(double value) { return SqlFixed3(VariantRound3(value)) + QStringLiteral("000000000"); }
QString SymfoniaAmount(double value) { return SqlFixed2(VariantRound2(value)) + QStringLiteral("0000000000"); }

}  // namespace trovela
