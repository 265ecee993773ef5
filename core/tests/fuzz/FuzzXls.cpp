// Fuzz driver of the .xls reader: mutated compound files with BIFF8 workbooks.
#include <QGuiApplication>

#include "core/tests/XlsFixture.h"
#include "core/tests/fuzz/SheetChecks.h"

using namespace trovela;

// Each input goes through a file, because ReadSpreadsheet takes a path; CheckSheets then judges
// the answer.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    using test::XlsCell;
    // Rows 3 and 4 and many columns are left out, so the reader has to fill gaps. "0012" is text
    // whose leading zeros a number would lose.
    QList<XlsCell> cells = {{0, 0, QString("Kod")},    {0, 1, QString("Nazwa żółć")},
                            {1, 0, QString("0012")},   {1, 1, 12.5},
                            {2, 3, QDate(2024, 1, 1)}, {5, 2, -3.25}};
    QList<XlsCell> many;
    // Gives 160 cells: even columns hold text, odd ones numbers, such as 5.5 at row 3, column 1.
    // Columns 0 and 2 repeat the same text in a row.
    for (int r = 0; r < 40; ++r)
        for (int c = 0; c < 4; ++c)
            many << XlsCell{r, c, c % 2 ? QVariant(r * 1.5 + c) : QVariant(QString("t%1").arg(r))};
    const QList<QByteArray> seeds = {test::CompoundFile(test::BiffWorkbook("Arkusz1", cells)),
                                     test::CompoundFile(test::BiffWorkbook("Dane", many))};
    // Record types and structure numbers of the format.
    QList<QByteArray> tokens;
    // The two bytes are taken as they lie in memory, so on a little-endian machine 0x0809 becomes
    // 09 08.
    for (quint16 t : {0x0809, 0x000A, 0x0085, 0x00FC, 0x00FD, 0x0203, 0x0200, 0x00E0, 0x0031,
                      0x0042, 0x003C, 0x027E, 0x00BD, 0x0204, 0x0006, 0x002F})
        tokens << QByteArray(reinterpret_cast<const char*>(&t), 2);
    // The explicit length matters for the token that starts with a zero byte: read as a C string
    // it would be empty.
    tokens << QByteArray("\xFE\xFF\xFF\xFF", 4) << QByteArray("\xFF\xFF\xFF\xFF", 4)
           << QByteArray("\xFD\xFF\xFF\xFF", 4) << QByteArray("\x00\x10\x00\x00", 4);
    return fuzz::Run("fuzz_xls", argc, argv, seeds, tokens, [](const QByteArray& input) {
        const QString path = fuzz::WriteInput("input.xls", input);
        return fuzz::CheckSheets(ReadSpreadsheet(path));
    });
}
