// Fuzz driver of the exchange file reader: mutated exchange files in windows-1250 and UTF-8, of
// the invoice exchange (tab) and of the exchange between installations (co), with document types,
// entities, comments, odd nesting and limits. The reader must either hand over records and answer
// true, or answer false with a reason; a record's texts stay within the limits given to it; each
// record's values as the import takes them are read without fault.
#include "core/tests/fuzz/Fuzz.h"
#include "exchange/import/ExchangeFile.h"
#include "exchange/import/ExchangeXml.h"

using namespace trovela;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\r\n"
                            "<DOKUMENT wersja=\"2.00\" firma=\"Quilmoro\" data=\"14 grudzie\xF1 2026\">";
    // Run stops if the reader refuses one of these, so a new seed has to be valid for it. The bare
    // root element is here too: a file without records must still be accepted.
    const QList<QByteArray> seeds = {
        head + "<ZAPIS tab=\"FAKT\" ID=\"F.1\" NRR=\"FV/1/2026\"><IDF>F.1</IDF><NRR>FV/1/2026</NRR>"
               "<NR>1</NR><WART>1234.50</WART><NOTAT>a/b/c</NOTAT><WSK>x</WSK><WSK/></ZAPIS>"
               "<ZAPIS tab=\"FAKTSPEC\" ID=\"S.1\" NrR=\"FV/1/2026\" Poz=\"1\"><ID>S.1</ID>"
               "<IL>2,000</IL><NAZW>\xA3\xF3\x64\xBC</NAZW></ZAPIS></DOKUMENT>",
        head + "<ZAPIS tab=\"KONTRAH\" ID=\"K.1\"><ID>K.1</ID><NAZW>O`Neil &amp; syn</NAZW>"
               "</ZAPIS><ZAPIS tab=\"TOWAR\" ID=\"T.1\"><ID>T.1</ID><KOD>A1</KOD>"
               "<VAT>23</VAT></ZAPIS><INNY/></DOKUMENT>\r\n",
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?><D><ZAPIS tab=\"towar\">"
        "<KOD><![CDATA[x<y]]></KOD></ZAPIS></D>",
        "<DOKUMENT/>",
        head + "<!-- c --><ZAPIS co=\"faktury\" ID=\"F.1\" NrR=\"FV/1\"><ID>F.1</ID><Wart>12,50</Wart>"
               "<Nr>7</Nr><Notk>a\r\nb</Notk></ZAPIS><ZAPIS co=\"TOWARY\" Kod=\"A\" MAG=\"1\">"
               "<ID/><MAG/><Kod>A</Kod><STAN>2,500</STAN><Vat>23.00</Vat></ZAPIS>"
               "<ZAPIS co=\"zakupy\" ID=\"Z\"><DKurs>20261213.0000</DKurs></ZAPIS>"
               "<ZAPIS co=\"klienci\"><keys>k</keys></ZAPIS><ZAPIS co=\"zamsy\" ID=\"\"/>"
               "</DOKUMENT>",
    };
    // Opening and closing tags are separate tokens, so a single insertion can leave the nesting
    // unbalanced or close a record early.
    const QList<QByteArray> tokens = {
        "<ZAPIS tab=\"FAKT\">", "</ZAPIS>", "<ZAPIS tab=\"TOWAR\" ID=\"1\"><KOD>", "</KOD>",
        "<!DOCTYPE d [<!ENTITY a \"aaaaaaaaaa\">]>", "&a;", "&amp;", "&#x0;", "&#169;", "<![CDATA[",
        "]]>", "<?pi x?>", "<!-- c -->", "encoding=\"utf-16\"", "encoding=\"cp852\"",
        "encoding=\"x-nieznane\"", "\xEF\xBB\xBF", "\xFF\xFE", QByteArray(1, '\0'), "\xC5\x82",
        "<a><a><a><a><a><a><a><a><a><a>", QByteArray(70000, 'x'), "</DOKUMENT>", "<DOKUMENT>",
        "<ZAPIS co=\"spec\" ID=\"S\"><il>", "</il>", "<ZAPIS co=\"towary\" Kod=\"", "co=\"\"",
        "1e308", "-0,5`5", "NaN",
    };
    ExchangeReadLimits limits;
    // The token of 70000 letters is far longer than this, so one insertion is enough to put a
    // value over the limit. The other limits not set here keep their defaults.
    limits.maxValueChars = 4096;
    limits.maxBacklogBytes = 1 << 20;
    return fuzz::Run("fuzz_exchangexml", argc, argv, seeds, tokens, [&](const QByteArray& input) {
        QString error;
        // Counted anew for each input, because the checks below compare the reader's own numbering
        // and the order of its callbacks with this count.
        qint64 records = 0;
        const bool ok = ReadExchangeBytes(
            input,
            [&](const ExchangeFileRecord& r) {
                ++records;
                // The count is raised first, so the numbers must run 1, 2, 3 without a gap or a
                // repeat.
                fuzz::Check(r.number == records, "records numbered in order");
                fuzz::Check(r.elements.size() <= limits.maxElementsPerRecord, "elements bounded");
                for (const QString& v : r.elements) fuzz::Check(v.size() <= limits.maxValueChars, "value bounded");
                const XmlRecordValues x = ExchangeXmlValuesOf(r);
                // A record without a def is skipped here: only its number, element count and text
                // lengths are checked.
                if (x.def) {
                    // A missing key is acceptable, but a key that is present must keep to the same
                    // length limit as any other value.
                    fuzz::Check(!x.hasKey || x.key.size() <= limits.maxValueChars, "key bounded");
                    for (const auto& [column, value] : x.values)
                        fuzz::Check(!column.isEmpty() && value.isValid(), "every value read");
                }
                return true;
            },
            &error, limits,
            [&](const ExchangeFileRoot& root) {
                // No record may have been handed over yet when the root arrives, so its attributes
                // are available before the first record.
                fuzz::Check(records == 0, "the root before its records");
                for (const QString& v : root.attributes) fuzz::Check(v.size() <= limits.maxValueChars, "root bounded");
                return true;
            });
        // A refusal may come after some records were already handed over; it needs a reason in
        // that case as well.
        fuzz::Check(ok || !error.isEmpty(), "a refusal without a reason");
        // The file way must answer the same.
        const QString path = fuzz::WriteInput("input.xml", input);
        QString error2;
        qint64 records2 = 0;
        // The second pass only counts, since the contents were checked in the first. Comparing the
        // counts as well as the answers also covers refusals halfway: if the bytes give 2 records
        // and then fail, the file must give 2 and fail too.
        const bool ok2 = ReadExchangeFile(path, [&](const ExchangeFileRecord&) { ++records2; return true; }, &error2, limits);
        fuzz::Check(ok == ok2 && records == records2, "the file and the bytes read alike");
        return ok;
    });
}
