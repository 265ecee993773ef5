// Fuzz driver of the delimited text reader: mutated text files in UTF-8, UTF-16 and
// windows-1250, with several separators and quotes.
#include "core/tests/fuzz/SheetChecks.h"

using namespace trovela;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QList<QByteArray> seeds = {
        "Kod;Nazwa;Cena\r\n0012;\"Śruba \"\"M6\"\"\";12,50\r\n;;\r\n13;\"dwa\nwiersze\";1 234,5\n",
        "\xEF\xBB\xBFkod,nazwa\n1,\xC5\xBC\xC3\xB3\xC5\x82w\n",
        QByteArray("\xFF\xFEK\0o\0d\0;\0x\0\n\0", 14),
        "Kod\tNazwa\n1\t\xB9\xE6\xEA\n",
    };
    const QList<QByteArray> tokens = {";", ",", "\t", "\"", "\"\"", "\r\n", "\n", "\r",
                                      "\xEF\xBB\xBF", "\xFF\xFE", "\xC5", QByteArray(1, '\0'),
                                      QByteArray(300, ';'), QByteArray(200, '\n')};
    quint32 variant = 0;
    return fuzz::Run("fuzz_csv", argc, argv, seeds, tokens, [&](const QByteArray& input) {
        const QString path = fuzz::WriteInput("input.csv", input);
        DelimitedTextOptions o;
        const quint32 v = variant++;
        o.separator = QChar(QLatin1Char(";,\t|"[v % 4]));
        o.quote = v % 5 == 4 ? QChar() : QChar(u'"');
        o.encoding = v % 3 == 0 ? TextEncoding::Auto
                     : v % 3 == 1 ? TextEncoding::Utf8
                                  : TextEncoding::Windows1250;
        const bool ok = fuzz::CheckSheets(ReadDelimitedText(path, o));
        // The whole-file entry point chooses by content and must agree on a refusal's form.
        fuzz::CheckSheets(ReadSpreadsheet(path));
        return ok;
    });
}
