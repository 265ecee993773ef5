// Fuzz driver of the readers of another invoicing program's files: the price list's records of
// 14 lines, the client list's ";"-separated lines and the invoice file's number and date, fed
// mutated files with odd line ends, separators, numbers and windows-1250 bytes. Every problem
// names its record or line, each planned row has its key and its values, and an invoice's date
// is a real date.
#include "core/tests/fuzz/Fuzz.h"
#include "exchange/foreign/RafsoftText.h"

using namespace trovela;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QByteArray record;
    for (const char* l : {"Śruba", "25.93", "10,50", "szt", "23%", "S1", "11", "12", "False", "Śruby",
                          "a.jpg", "12,92", "13,53", "14,76"})
        record += QByteArray(l) + "\r\n";
    const QList<QByteArray> seeds = {
        record + record,
        "naglowek\r\n;ABC;Abc Sp. z o.o.;D\xB3uga 5;00-001;Warszawa;;Jan;526-000-12-46;;;;;;;;notatka"
        ";;;;;80010112345;;;Prezydent;2,5;14\r\n\r\n;;;;;;;;5250007313\r\n",
        "x\r\nx\r\nFaktura VAT\r\nx\r\nx\r\n17/03/2009\r\n15.03.2009\r\n",
    };
    const QList<QByteArray> tokens = {"\r\n", "\r", "\n", ";", "%", ",", ".", "-", "\xB3", "\xA5",
                                      QByteArray(1, '\0'), "1e308", "99999999999999999999",
                                      QByteArray(300, ';'), QByteArray(2000, 'x'), "\xEF\xBB\xBF"};
    return fuzz::Run("fuzz_rafsoft", argc, argv, seeds, tokens, [&](const QByteArray& input) {
        bool any = false;
        QStringList problems;
        QSet<QString> units, groups;
        for (const ForeignPlan& p : RafsoftPricePlans(input, &problems, &units, &groups)) {
            fuzz::Check(!p.key.isEmpty() && !p.insert.isEmpty(), "a goods row without its key");
            any = true;
        }
        for (const QString& e : problems)
            fuzz::Check(e.startsWith("Rekord "), "a price list problem without its record");
        problems.clear();
        for (const ForeignPlan& p : RafsoftClientPlans(input, &problems)) {
            fuzz::Check(p.key.startsWith("A:") || p.key.startsWith("N:"), "a client without its key");
            fuzz::Check(p.number >= 2, "a client from the header line");
            any = true;
        }
        for (const QString& e : problems)
            fuzz::Check(e.startsWith("Wiersz "), "a client list problem without its line");
        QDate date;
        QString printed, error;
        if (RafsoftInvoiceHeader(input, &date, &printed, &error)) {
            fuzz::Check(date.isValid() && !printed.isEmpty(), "an invoice without its date or number");
            any = true;
        } else {
            fuzz::Check(!error.isEmpty(), "a refused invoice without its reason");
        }
        return any;
    });
}
