// The Symfonia text file without a database: the block grammar as written and as read, the
// windows-1250 bytes of the fixed texts, values that would break the structure, and the lines
// reported for a broken file.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/CodePages.h"
#include "core/tests/KontrolTest.h"
#include "exchange/import/SymfoniaText.h"

namespace trovela {
namespace {

using test::S;

// f.top holds positions in f.blocks, so a top-level block is reached in two steps. The reference
// points into f, which must outlive it, and i is not checked: the size of f.top has to be known
// first.
const SymfoniaBlock& Top(const SymfoniaFile& f, int i) { return f.blocks[size_t(f.top[i])]; }

TEST(SymfoniaText, WriterIndentsByTabsAndEndsEveryLineWithCrLf) {
    SymfoniaWriter w;
    w.Open("Dokument");
    w.Key("rodzaj_dok", QString::fromUtf8("sprzedaży"));
    // Note opens a block of its own, writes the one key inside and closes it again, so the next
    // Key is back at one tab.
    w.Note("Notatka_Dl", "opis", "");
    w.Key("kod", "FV/1/2026");
    w.Open("Pozycja dokumentu");
    w.Key("ilosc", SymfoniaQuantity(2));
    w.Key("cena", SymfoniaAmount(12.5));
    w.Close();
    w.Close();
    const QByteArray expected =
        "Dokument{\r\n"
        "\trodzaj_dok =sprzeda\xBFy\r\n"
        "\tNotatka_Dl{\r\n"
        "\t\topis =\r\n"
        "\t}\r\n"
        "\tkod =FV/1/2026\r\n"
        "\tPozycja dokumentu{\r\n"
        "\t\tilosc =2.000000000000\r\n"
        "\t\tcena =12.500000000000\r\n"
        "\t}\r\n"
        "}\r\n";
    // Bytes are compared, not text: ż has to come out as the single windows-1250 byte BF, and an
    // empty value still leaves its key line.
    EXPECT_EQ(w.Bytes(), expected);
    EXPECT_EQ(w.Depth(), 0);

    // Read back and written again: the same bytes.
    const SymfoniaFile f = ReadSymfoniaBytes(expected);
    EXPECT_TRUE(f.errors.isEmpty()) << S(f.errors.join("\n"));
    EXPECT_EQ(ToWindows1250(WriteSymfoniaText(f)), expected);
    ASSERT_EQ(f.top.size(), 1);
    const SymfoniaBlock& d = Top(f, 0);
    EXPECT_EQ(S(d.name), "Dokument");
    EXPECT_EQ(S(d.Value("rodzaj_dok")), "sprzedaży");
    EXPECT_EQ(S(d.Value("kod")), "FV/1/2026");
    const QList<int> lines = f.Children(f.top[0], "Pozycja dokumentu");
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(S(f.blocks[size_t(lines[0])].Value("cena")), "12.500000000000");
    // The outermost block has depth 1, so a document line has 2. Lines count from 1: Dokument{ is
    // 1, the note takes 3 to 5, kod is 6, and this block opens on 7.
    EXPECT_EQ(f.blocks[size_t(lines[0])].depth, 2);
    EXPECT_EQ(f.blocks[size_t(lines[0])].line, 7);
}

TEST(SymfoniaText, FixedBytesOfTheHeaderAndTheKindName) {
    SymfoniaWriter w;
    w.Open("INFO");
    w.Key("Nazwa programu", QString::fromUtf8("'SAGE SYMFONIA FAKTURA PREMIUM © 2007' FAKTURA PREMIUM v2007"));
    w.Open("Kontrahent");
    w.Key("id", "-1199895893");
    w.Close();
    w.Close();
    w.Open("Kontrahent");
    // The no-break space is the 12th character after the 11 letters of the kind and must survive
    // as byte A0 in both directions.
    w.Key("NazwaRodzaju", QStringLiteral("Kontrahenci") + QChar(0xA0));
    w.Key("NazwaKatalogu", "\\@Kontrahenci\\@Odbiorcy\\@Okolica");
    w.Close();
    const QByteArray b = w.Bytes();
    EXPECT_TRUE(b.contains("PREMIUM \xA9 2007' FAKTURA")) << b.constData();
    EXPECT_TRUE(b.contains("\tNazwaRodzaju =Kontrahenci\xA0\r\n"));
    EXPECT_TRUE(b.contains("\t\tid =-1199895893\r\n"));

    const SymfoniaFile f = ReadSymfoniaBytes(b);
    ASSERT_EQ(f.top.size(), 2);
    // The seller inside INFO is a nested block, never a top-level client.
    EXPECT_EQ(S(Top(f, 0).name), "INFO");
    EXPECT_EQ(S(Top(f, 1).name), "Kontrahent");
    const QString kind = Top(f, 1).Value("NazwaRodzaju");
    EXPECT_EQ(kind.size(), 12);  // the no-break space is kept by the reader's trim
    // The first path level is dropped because it equals the kind once the trailing no-break space
    // is ignored; the two levels after it stay joined by their separator.
    EXPECT_EQ(S(SymfoniaGroup(kind, Top(f, 1).Value("NazwaKatalogu"))), "Odbiorcy\\@Okolica");
    EXPECT_EQ(ToWindows1250(WriteSymfoniaText(f)), b);
}

TEST(SymfoniaText, CharactersTheCodePageLacksBecomeQuestionMarksAmongPlainRuns) {
    SymfoniaWriter w;
    w.Key(QString::fromUtf8("nazwa"), QString::fromUtf8("a€b Ωc 😀d żółć"));
    // The literal is split after \x80 because the b that follows is a hex digit and would be read
    // as part of the escape. The emoji is two UTF-16 units in a QString yet gives one question
    // mark.
    EXPECT_EQ(w.Bytes(), QByteArray("nazwa =a\x80" "b ?c ?d \xBF\xF3\xB3\xE6\r\n"));
    EXPECT_EQ(w.Bytes(), ToWindows1250(w.Text()));
}

// A group is what follows the first path level, provided that level equals the kind with
// surrounding blanks, line ends and no-break spaces ignored. An empty kind matches an empty first
// level, so \@\@X gives X.
TEST(SymfoniaText, GroupPaths) {
    struct Case {
        const char* kind;
        const char* path;
        const char* group;
    } cases[] = {
        {"Kontrahenci", "\\@Kontrahenci\\@Odbiorcy", "Odbiorcy"},
        {"Kontrahenci\xC2\xA0", "\\@Kontrahenci\\@Odbiorcy\\@Okolica", "Odbiorcy\\@Okolica"},
        {" Towary\r\n", "\\@Towary\\@Art", "Art"},
        {"Kontrahenci", "\\@Kontrahenci", ""},  // no level after the kind
        {"Kontrahenci", "\\@Inni\\@Odbiorcy", ""},
        {"Grupa A", "\\@Towary", ""},  // how the writer sends goods: no group comes back
        {"", "\\@\\@X", "X"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(S(SymfoniaGroup(QString::fromUtf8(c.kind), QString::fromUtf8(c.path))), c.group)
            << c.kind << " " << c.path;
}

TEST(SymfoniaText, KeyLinesAsRead) {
    const QByteArray file =
        "Kontrahent{\r\n"
        "\tnazwa =A=B\r\n"
        "\t  miejscowosc  =  Kraków \t \r\n"
        "\tdom =\r\n"
        "\tzwykly tekst\r\n"
        "\tKOD =X\r\n"
        "\tkod =pierwszy\r\n"
        "\tkod =drugi\r\n"
        "\tNotatka_Dl{\r\n"
        "\t\topis =a\tb\r\n"
        "\t}\r\n"
        "\tInny{\r\n"
        "\t\topis =c\td\r\n"
        "\t\tnip =123\r\n"
        "\t}\r\n"
        "}\r\n"
        "Kontrahent {\r\n"
        "}\n"
        "Towar{\rkod =LF i CR\n}";
    // The three line endings CR LF, LF and a lone CR are mixed in one file, and the plain text
    // line without = is passed over without an error.
    const SymfoniaFile f = ReadSymfoniaText(QString::fromUtf8(file));
    EXPECT_TRUE(f.errors.isEmpty()) << S(f.errors.join("\n"));
    ASSERT_EQ(f.top.size(), 3);
    const SymfoniaBlock& k = Top(f, 0);
    EXPECT_EQ(S(k.Value("nazwa")), "A=B");
    EXPECT_EQ(S(k.Value("miejscowosc")), "Kraków");
    EXPECT_TRUE(k.Has("dom"));
    EXPECT_EQ(S(k.Value("dom")), "");
    // Of two equal keys the later one wins. Keys are told apart by case: KOD =X does not touch
    // kod, and Kod finds neither.
    EXPECT_EQ(S(k.Value("kod")), "drugi");
    EXPECT_FALSE(k.Has("Kod"));
    EXPECT_FALSE(k.Has("nip"));  // a key of a nested block is not the block's own
    // TABs deleted inside the blocks read by an inner loop, turned into blanks elsewhere.
    EXPECT_EQ(S(f.blocks[size_t(f.Children(f.top[0], "Notatka_Dl")[0])].Value("opis")), "ab");
    EXPECT_EQ(S(f.blocks[size_t(f.Children(f.top[0], "Inny")[0])].Value("opis")), "c d");
    EXPECT_EQ(S(Top(f, 1).name), "Kontrahent ");  // a blank before the brace: another name
    EXPECT_EQ(S(Top(f, 2).Value("kod")), "LF i CR");
    // The last } has no line end and still counts: 16 lines for the first block, 2 for the second
    // and 3 for the third.
    EXPECT_EQ(f.lines, 21);
}

TEST(SymfoniaText, ValuesThatWouldBreakTheStructureAreWrittenSafely) {
    SymfoniaWriter w;
    w.Open("Kontrahent");
    w.Key("nazwa", "Firma {A}\r\nsp. z o.o.\tx=y");
    w.Key("ulica", "}");
    w.Key("kod", "K1");
    w.Close();
    w.Open("Kontrahent");
    w.Key("kod", "K2");
    w.Close();
    EXPECT_TRUE(w.Text().contains("\tnazwa =Firma (A) sp. z o.o. x=y\r\n")) << S(w.Text());
    EXPECT_TRUE(w.Text().contains("\tulica =)\r\n"));
    // Reading the output back shows why braces are replaced: one left in a value would change the
    // depth, and the second Kontrahent would no longer be a top-level block.
    const SymfoniaFile f = ReadSymfoniaText(w.Text());
    EXPECT_TRUE(f.errors.isEmpty()) << S(f.errors.join("\n"));
    ASSERT_EQ(f.top.size(), 2);
    EXPECT_EQ(S(Top(f, 0).Value("kod")), "K1");
    EXPECT_EQ(S(Top(f, 1).Value("kod")), "K2");
}

TEST(SymfoniaText, BrokenFilesAreReportedByLine) {
    struct Case {
        const char* file;
        const char* error;
        int top;
    } cases[] = {
        // A value holding "{": Symfonia's depth rises and the block runs to the end of the file.
        {"Kontrahent{\r\n\tnazwa =A{B\r\n\tkod =1\r\n}\r\nKontrahent{\r\n\tkod =2\r\n}\r\n",
         "Wiersz 2: znak „{” w wartości klucza „nazwa”", 1},
        {"Towar{\r\n\tkod =1\r\n", "Wiersz 1: blok „Towar{” nie jest zamknięty", 1},
        {"}\r\nTowar{\r\n}\r\n", "Wiersz 1: „}” bez otwartego bloku", 1},
        {"Towar{\r\n}}\r\n}\r\n", "Wiersz 2: niepoprawne zamknięcie bloku „}}”", 1},
        {"Towar{ x\r\n}\r\n", "Wiersz 1: tekst po znaku „{”", 1},
    };
    for (const Case& c : cases) {
        const SymfoniaFile f = ReadSymfoniaText(QString::fromUtf8(c.file));
        ASSERT_FALSE(f.errors.isEmpty()) << c.file;
        EXPECT_EQ(S(f.errors.first()), c.error) << c.file;
        EXPECT_EQ(f.top.size(), c.top) << c.file;
        // Written again, the file reads the same way (the open blocks now closed).
        const QString again = WriteSymfoniaText(f);
        // The broken source itself cannot be the yardstick, so the text written from it is read
        // and written once more and must stay the same.
        EXPECT_EQ(S(WriteSymfoniaText(ReadSymfoniaText(again))), S(again)) << c.file;
    }
}

// Prices round to 4 decimals, amounts to 2 and quantities to 3; the latter two are then padded to
// 12 decimals, so 12.345 becomes 12.35 and then 12.350000000000.
TEST(SymfoniaText, NumbersAsWritten) {
    EXPECT_EQ(S(SymfoniaPrice4(12)), "12.0000");
    EXPECT_EQ(S(SymfoniaPrice4(12.5)), "12.5000");
    EXPECT_EQ(S(SymfoniaPrice4(0.12345)), "0.1235");
    EXPECT_EQ(S(SymfoniaAmount(12)), "12.000000000000");
    EXPECT_EQ(S(SymfoniaAmount(12.345)), "12.350000000000");
    EXPECT_EQ(S(SymfoniaQuantity(2)), "2.000000000000");
    EXPECT_EQ(S(SymfoniaQuantity(1.0005)), "1.001000000000");
    EXPECT_EQ(S(SymfoniaAmount(-3.1)), "-3.100000000000");
}

TEST(SymfoniaText, FileInWindows1250) {
    QTemporaryDir dir;
    const QString path = dir.filePath("k.txt");
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The d is given as \x64, since a plain d after \xF3 would be taken as one more hex digit.
    out.write("Kontrahent{\r\n\tnazwa =\xA3\xF3\x64\x9F\r\n}\r\n");
    // Closing flushes the bytes to disk before the reader opens the same path.
    out.close();
    SymfoniaFile f;
    QString error;
    ASSERT_TRUE(ReadSymfoniaFile(path, &f, &error));
    EXPECT_EQ(S(Top(f, 0).Value("nazwa")), "Łódź");
    EXPECT_FALSE(ReadSymfoniaFile(dir.filePath("brak.txt"), &f, &error));
    EXPECT_TRUE(error.contains("brak.txt"));
}

}  // namespace
}  // namespace trovela
