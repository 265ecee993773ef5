// Fuzz driver of the bank's rate tables (tables A and C as the bank publishes them).
#include "core/tests/fuzz/Fuzz.h"
#include "core/Values.h"
#include "dictionaries/ExchangeRates.h"

#include <cmath>

using namespace trovela;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Run requires each seed to be accepted, which here means that at least one of the two table
    // kinds can read it.
    const QList<QByteArray> seeds = {
        R"(<?xml version="1.0" encoding="UTF-8"?><tabela_kursow typ="A" uid="24a001">)"
        R"(<numer_tabeli>001/A/NBP/2024</numer_tabeli><data_publikacji>2024-01-02</data_publikacji>)"
        R"(<pozycja><nazwa_waluty>euro</nazwa_waluty><przelicznik>1</przelicznik>)"
        R"(<kod_waluty>EUR</kod_waluty><kurs_sredni>4,3480</kurs_sredni></pozycja>)"
        R"(<pozycja><nazwa_waluty>jen</nazwa_waluty><przelicznik>100</przelicznik>)"
        R"(<kod_waluty>JPY</kod_waluty><kurs_sredni>2,7901</kurs_sredni></pozycja></tabela_kursow>)",
        R"(<?xml version="1.0" encoding="ISO-8859-2"?><tabela_kursow typ="C">)"
        R"(<numer_tabeli>001/C/NBP/2024</numer_tabeli><data_notowania>2023-12-29</data_notowania>)"
        R"(<data_publikacji>2024-01-02</data_publikacji><pozycja><nazwa_waluty>dolar)"
        R"( ameryka)" "\xF1" R"(ski</nazwa_waluty><przelicznik>1</przelicznik><kod_waluty>USD</kod_waluty>)"
        R"(<kurs_kupna>3,8933</kurs_kupna><kurs_sprzedazy>3,9719</kurs_sprzedazy></pozycja></tabela_kursow>)",
    };
    // Some tokens are well-formed but impossible values, such as 30 February or a number too long
    // for a 64-bit integer.
    const QList<QByteArray> tokens = {
        "<pozycja>", "</pozycja>", "<kod_waluty>", "</kod_waluty>", "<kurs_sredni>",
        "</kurs_sredni>", "<kurs_kupna>", "<kurs_sprzedazy>", "<data_publikacji>",
        "</data_publikacji>", "<przelicznik>", "0", ",", "9999999999999999999999", "-",
        "<!DOCTYPE t [<!ENTITY x \"xxxxxxxx\">]>", "&x;", "<![CDATA[1,0]]>", "<!-- -->",
        "<?pi?>", "&#x0;", "&lt;", "2024-02-30", "0000-00-00"};
    quint32 n = 0;
    return fuzz::Run("fuzz_rates", argc, argv, seeds, tokens, [&](const QByteArray& input) {
        // The counter is raised before the test, so the first input starts with kind a, the second
        // with c, and so on. This changes only the order, as the loop tries both kinds on every
        // input.
        const QChar kind = ++n % 2 ? QChar(u'a') : QChar(u'c');
        bool any = false;
        for (QChar k : {kind, kind == u'a' ? QChar(u'c') : QChar(u'a')}) {
            RateTable table;
            QString error;
            const bool ok = ParseRateTable(input, k, &table, &error);
            // A refusal is normal for the kind that does not fit the input, so it only needs a
            // reason that is more than spaces.
            if (!ok) {
                fuzz::Check(!error.trimmed().isEmpty(), "a refused table without a reason");
                continue;
            }
            any = true;
            for (const RatePosition& p : table.positions) {
                fuzz::Check(!p.code.isEmpty(), "a position without its currency");
                // Only the length is checked: 20240102 would pass, while 2024-01-02, as written in
                // the XML, has 10 characters and would stop the run.
                fuzz::Check(p.date.size() == 8, "a position without its date");
                // Kind a is checked by its mid rate and kind c by its sale rate. Zero and negative
                // rates pass; infinity and NaN do not.
                const double rate = ParseRate4(k == u'a' ? p.mid : p.sale);
                fuzz::Check(std::isfinite(rate), "a rate that is no number");
            }
        }
        // Accepted under either kind is enough for the input to join the pool.
        return any;
    });
}
