// Fuzz driver of the spreadsheet imports' reading: a mutated file (delimited text, or whatever
// the content makes of it) opened as the spreadsheet application opens a workbook, read cell by
// cell, then every row read as the price import and the Small Business invoice import read it.
// A cell that reads as a number must give a text that reads back as that number; a row's
// problems name the row; prices are never negative; an invoice row without problems has real
// dates and a due date from them.
#include <QDate>

#include "core/Dates.h"
#include "core/Values.h"
#include "core/tests/fuzz/SheetChecks.h"
#include "exchange/import/ExcelApplication.h"
#include "exchange/import/PriceImport.h"
#include "exchange/import/SmallBusinessImport.h"

using namespace trovela;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QList<QByteArray> seeds = {
        "Kod;ZN;ZB;SN;SB;Kat;KK;Nazwa;Opis;Mag;N2;B2\n"
        "K1;100;;;;;;Śruba 'M6';opis;1;;12,3\n0012;-5;abc;10.005;0;KAT;590;;;;1e30;\n",
        ";1/2024;;Jan;Firma;ul. Polna 3 00-950 Warszawa;123-456-78-90;;2024-03-15;45366;;;;14;"
        "123.456;100;23\n;;;;;;;;2024-02-30;x;;;;-1;12x;;\n",
        "\"a\";\"b\"\"c\";\n;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;\n",
    };
    const QList<QByteArray> tokens = {";", "\"", "\n", "-", ".", ",", "0", "9", "1e308",
                                      "2024-02-29", "99999999999999999999", "'", "\xC5\xBC",
                                      QByteArray(40, ';'), QByteArray(50, '\n')};
    return fuzz::Run("fuzz_sheetimports", argc, argv, seeds, tokens, [&](const QByteArray& input) {
        const QString path = fuzz::WriteInput("input.csv", input);
        ExcelApplication x;
        if (!x.Open(path)) {
            fuzz::Check(!x.Error().trimmed().isEmpty(), "a refusal without a reason");
            return false;
        }
        const int last = std::min(x.LastRow(), 400);
        for (int r = 1; r <= last; ++r)
            for (int c = 0; c < 30; ++c) {
                const QString cell = ColumnLetters(c) + QString::number(r);
                const QVariant v = x.Value(cell);
                if (v.typeId() == QMetaType::Double)
                    fuzz::Check(VariantToFloat(x.Text(cell)) == v.toDouble() ||
                                    std::abs(VariantToFloat(x.Text(cell)) - v.toDouble()) <=
                                        std::abs(v.toDouble()) * 1e-14,
                                "a number whose text reads otherwise");
                else fuzz::Check(x.Text(cell) == v.toString(), "a text that changed");
                x.DateText(cell);
            }
        PriceImportChoice c;
        c.cells = {"A", "F", "G", "H", "I", "J", "B", "C", "D", "E", "K", "L", "M", "N", "O", "ZZZ"};
        c.firstRow = 1;
        c.lastRow = last;
        c.recode = input.size() % 2;
        for (const PriceSourceRow& p : PriceRows(x, c)) {
            for (const QString& problem : p.problems)
                fuzz::Check(problem.startsWith("Wiersz " + QString::number(p.number) + ","),
                            "a price problem that names no row");
            for (double d : p.prices) fuzz::Check(d >= 0 && std::isfinite(d), "a negative price");
        }
        for (const SmallBusinessInvoiceRow& i : SmallBusinessInvoiceRows(x, 1, last)) {
            for (const QString& problem : i.problems)
                fuzz::Check(problem.startsWith("Wiersz " + QString::number(i.number) + ","),
                            "an invoice problem that names no row");
            if (!i.problems.isEmpty()) continue;
            fuzz::Check(StoredDateToDate(i.issued).isValid() && StoredDateToDate(i.registered).isValid(),
                        "an invoice row with no real date");
            fuzz::Check(StoredDateToDate(i.due).isValid() && i.due >= i.registered,
                        "a due date before its date");
            const SmallBusinessCityParts a = SplitSmallBusinessAddress(i.address);
            fuzz::Check(a.street.size() + a.postalCode.size() + a.city.size() <= i.address.size(),
                        "an address split into more than it held");
        }
        return true;
    });
}
