// Fuzz driver of the Symfonia text file reader: mutated files with nested blocks, key lines,
// braces inside values, odd line ends and windows-1250 bytes. The reader never refuses; every
// problem it reports names a line of the file, and a file written back from what it read reads
// the same way again.
#include "core/tests/fuzz/Fuzz.h"
#include "exchange/import/SymfoniaText.h"

using namespace trovela;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QList<QByteArray> seeds = {
        "INFO{\r\n\tNazwa programu ='SAGE SYMFONIA FAKTURA PREMIUM \xA9 2007' FAKTURA PREMIUM v2007\r\n"
        "\tKontrahent{\r\n\t\tid =-1199895893\r\n\t\tkod =ns\r\n\t}\r\n}\r\n"
        "Kontrahent{\r\n\tNotatka_Dl{\r\n\t\topis =\r\n\t}\r\n\tid =65536\r\n\tkod =ABC\r\n"
        "\tNazwaRodzaju =Kontrahenci\xA0\r\n\tNazwaKatalogu =\\@Kontrahenci\\@Odbiorcy\r\n}\r\n",
        "Towar{\r\n\tNazwa_Dl{\r\n\t\topis =a\tb\r\n\t}\r\n\tkod =T1\r\n\tcenaa =12.0000\r\n}\r\n"
        "Dokument{\r\n\trodzaj_dok =sprzeda\xBFy\r\n\tkod =FV/1\r\n\tdata =2026-12-16\r\n"
        "\tPozycja dokumentu{\r\n\t\tkod =T1\r\n\t\tilosc =2.000000000000\r\n\t}\r\n}\r\n",
        "Kontrahent{\nnazwa =A=B\r  kod  =  x  \n}",
    };
    const QList<QByteArray> tokens = {
        "{", "}", "=", "\r\n", "\r", "\n", "\t", "Kontrahent{", "Towar{", "Dokument{",
        "Pozycja dokumentu{", "Notatka_Dl{", "Handel_RL{", "\\@", "\xA0", "\xA9", QByteArray(1, '\0'),
        "}}", " =", "kod =", QByteArray(5000, '{'), QByteArray(5000, '}'), QByteArray(70000, 'x'),
    };
    return fuzz::Run("fuzz_symfonia", argc, argv, seeds, tokens, [&](const QByteArray& input) {
        const SymfoniaFile f = ReadSymfoniaBytes(input);
        for (const QString& e : f.errors) {
            fuzz::Check(e.startsWith("Wiersz "), "a problem without its line");
            const int n = e.mid(7, e.indexOf(':') - 7).toInt();
            fuzz::Check(n >= 1 && n <= f.lines, "a problem on a line outside the file");
        }
        for (const SymfoniaBlock& b : f.blocks) {
            fuzz::Check(b.depth == (b.parent < 0 ? 1 : f.blocks[size_t(b.parent)].depth + 1), "depth of a block");
            for (const SymfoniaEntry& e : b.entries)
                fuzz::Check(e.child >= 0 || (!e.value.contains('\n') && !e.value.contains('\r') &&
                                             !e.value.contains('{')),
                            "a value holding a line end or a brace");
        }
        // Written back, read and written again: the same text.
        const QString once = WriteSymfoniaText(f);
        const SymfoniaFile g = ReadSymfoniaText(once);
        fuzz::Check(g.top.size() == f.top.size() && g.blocks.size() == f.blocks.size(),
                    "the blocks written back read as other blocks");
        fuzz::Check(WriteSymfoniaText(g) == once, "written back twice, the text differs");
        return f.errors.isEmpty();
    });
}
