// The files of another invoicing program on every engine: the price list's records, the client
// list's fields with their fall-backs and labelled note lines, the invoice numbered in its
// register; the whole file checked first, a rerun updating by key.
#include <gtest/gtest.h>

#include "core/Globals.h"
#include "core/tests/SaveFaults.h"
#include "exchange/foreign/RafsoftFiles.h"
#include "exchange/foreign/tests/ForeignFixture.h"

namespace trovela {
namespace {

using test::S;

// Builds one price list record of 14 lines, each ended by CR LF, in UTF-8. The fixed lines carry
// values the tests look for later: "25.93" comes back as Pkw and "14,76" as CB3. Prices use the
// decimal comma, so reading them is tested as well.
QByteArray Record(const QString& name, const QString& code, const QString& vat,
                  const QString& unit = "szt", const QString& group = "Śruby",
                  const QString& price = "10,50", const QString& picture = "") {
    const QStringList lines = {name, "25.93", price, unit, vat, code, "11", "12", "False", group,
                               picture, "12,92", "13,53", "14,76"};
    return lines.join("\r\n").toUtf8() + "\r\n";
}

class RafsoftFilesTest : public test::ForeignTest {};

TEST_P(RafsoftFilesTest, PriceListRecordsBecomeGoodsAndARerunUpdatesThem) {
    // The unit "szt" is in the dictionary beforehand, so the later count of 1 shows that the
    // import did not add it a second time.
    ASSERT_EQ(InsertRow("defs", {{"ID", "S1"}, {"Pole", "JM"}, {"Nazw", "szt"}, {"Anul", "N"}}), 1);
    // Three cases in one file: a full record with an apostrophe in the name, an exempt rate with
    // no group, and a record without a code, whose name then serves as its code.
    const QByteArray file = Record("Śruba O'Neil", "S1", "23%", "szt", "Śruby", "10,50", "a.jpg") +
                            Record("Usługa", "S2", "zw", "kg", "") + Record("Bez kodu", "", "8%");
    CardImportOutcome r = ImportRafsoftPriceList(file);
    ASSERT_TRUE(r.ok) << S(r.Message());
    EXPECT_EQ(r.inserted, 3);
    const QString a = "Kod = 'S1'";
    EXPECT_TRUE(Value("towary", "ID", a).startsWith("TW."));
    // The apostrophe is stored as a backtick, so the expected text differs from the one in the
    // file.
    EXPECT_EQ(S(Value("towary", "Nazw", a)), "Śruba O`Neil");
    EXPECT_EQ(S(Value("towary", "Pkw", a)), "25.93");
    EXPECT_EQ(S(Value("towary", "NVat", a)), "23%");
    EXPECT_DOUBLE_EQ(Number("towary", "Vat", a), 23);
    EXPECT_DOUBLE_EQ(Number("towary", "CN1", a), 10.5);
    EXPECT_DOUBLE_EQ(Number("towary", "CB3", a), 14.76);
    EXPECT_EQ(S(Value("towary", "TU", a)), "T");
    EXPECT_EQ(S(Value("towary", "Zd", a)), "a.jpg");
    EXPECT_EQ(S(Value("towary", "AktZd", a)), "T");
    EXPECT_EQ(S(Value("towary", "Akt", a)), "T");
    EXPECT_EQ(S(Value("towary", "NVat", "Kod = 'S2'")), "zw");
    EXPECT_DOUBLE_EQ(Number("towary", "Vat", "Kod = 'S2'"), 0);
    EXPECT_EQ(S(Value("towary", "TU", "Kod = 'S2'")), "T");  // whatever line 9 holds
    EXPECT_EQ(S(Value("towary", "Nazw", "Kod = 'Bez kodu'")), "Bez kodu");
    // The units and groups in their dictionaries once, an empty group not at all.
    EXPECT_EQ(Count("defs", "Pole = 'JM' AND Nazw = 'szt'"), 1);
    EXPECT_EQ(Count("defs", "Pole = 'JM' AND Nazw = 'kg'"), 1);
    // The first and third records share the group "Śruby" and the second has none, which leaves a
    // single entry.
    EXPECT_EQ(Count("defs", "Pole = 'GT'"), 1);
    // Stock sold since, then the file again with a new price: updated, stock kept.
    ExecSql("UPDATE " + Tab("towary") + " SET STAN = 4 WHERE Kod = 'S1'");
    // The ID is kept to show that the second import updates the same card and does not replace it.
    const QString id = Value("towary", "ID", a);
    // This file leaves out the third record, whose card must stay: two cards updated, three still
    // in the table.
    r = ImportRafsoftPriceList(Record("Śruba", "S1", "8%", "szt", "Śruby", "20") + Record("Usługa", "S2", "zw"));
    ASSERT_TRUE(r.ok) << S(r.Message());
    EXPECT_EQ(r.updated, 2);
    EXPECT_EQ(Count("towary"), 3);
    EXPECT_EQ(Value("towary", "ID", a), id);
    EXPECT_DOUBLE_EQ(Number("towary", "CN1", a), 20);
    // The stock of 4 set by hand survives, because a rerun must not undo what was sold in the
    // meantime.
    EXPECT_DOUBLE_EQ(Number("towary", "STAN", a), 4);
    EXPECT_EQ(S(Value("towary", "NVat", a)), "8%");
}

TEST_P(RafsoftFilesTest, ATruncatedOrWrongPriceListWritesNothing) {
    QByteArray file = Record("A", "A1", "23%") + Record("B", "B1", "23%");
    // "13,53" and "14,76" take 5 bytes and a CR LF each, so 14 bytes are exactly two lines and the
    // cut falls on a line boundary.
    file.chop(14);  // the last two lines of the second record are missing
    CardImportOutcome r = ImportRafsoftPriceList(file);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.Message().contains("Rekord 2")) << S(r.Message());
    EXPECT_TRUE(r.Message().contains("w środku rekordu")) << S(r.Message());
    r = ImportRafsoftPriceList(Record("A", "A1", "23%", "szt", "", "dziesięć"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.Message().contains("dziesięć")) << S(r.Message());
    // Two records with one code would be two versions of the same card, so the file is refused and
    // the second does not simply win.
    r = ImportRafsoftPriceList(Record("A", "A1", "23%") + Record("B", "A1", "23%"));
    EXPECT_TRUE(r.Message().contains("powtarza")) << S(r.Message());
    EXPECT_EQ(Count("towary"), 0);
    // The dictionaries are checked too: a refused file must not leave its units or groups behind.
    EXPECT_EQ(Count("defs"), 0);
}

TEST_P(RafsoftFilesTest, ClientListFieldsFallBacksAndNotes) {
    QStringList lines = {"naglowek;ktory;nie;jest;klientem"};
    // The indexes count from 0, as the line is split, while messages count fields from 1.
    // Positions 0, 17, 22 and 23 stay empty.
    QStringList f(27);
    f[1] = "ABC";
    f[2] = "ABC Sp. z o.o.";
    f[3] = "Długa 5";
    f[4] = "00-001 Warszawa";
    f[5] = "Warszawa";
    f[6] = "Polska";
    f[7] = "Jan";
    f[8] = "526-000-12-46";
    f[9] = "111";
    f[10] = "123";
    f[11] = "222";
    f[12] = "PKO";
    f[13] = "12 34";
    f[14] = "a@b.pl";
    f[15] = "www.abc.pl";
    f[16] = "notatka";
    f[18] = "Krótka 1";
    f[19] = "00-002";
    f[20] = "Kraków";
    f[21] = "80010112345";
    f[24] = "Prezydent";
    f[25] = "2,5";
    f[26] = "14";
    lines << f.join(";");
    lines << ";;;;;;;;5250007313";  // no names: the tax number
    lines << "";                      // an empty line: "IMPORT"
    // The last line break only ends the empty line before it. After the header there are three
    // lines, so three clients are expected and not four.
    CardImportOutcome r = ImportRafsoftClients(lines.join("\r\n").toUtf8() + "\r\n");
    ASSERT_TRUE(r.ok) << S(r.Message());
    EXPECT_EQ(S(r.Message()), "Wczytano 3 pozycji");
    const QString a = "Alias = 'ABC'";
    EXPECT_TRUE(Value("klienci", "ID", a).startsWith("IMP."));
    EXPECT_EQ(S(Value("klienci", "Nazw", a)), "ABC Sp. z o.o.");
    EXPECT_EQ(S(Value("klienci", "kodP", a)), "00-001");  // cut to 6
    EXPECT_EQ(S(Value("klienci", "NIP", a)), "526-000-12-46");
    EXPECT_EQ(S(Value("klienci", "Reg", a)), "123");
    EXPECT_EQ(S(Value("klienci", "T2", a)), "222");
    EXPECT_EQ(S(Value("klienci", "KMias", a)), "Kraków");
    EXPECT_EQ(S(Value("klienci", "Rodz", a)), "o");
    // The note of position 16 comes first, then a labelled line for position 21 and one for
    // position 24; the positions left empty add no line.
    EXPECT_EQ(S(Value("klienci", "notk", a)), "notatka\r\nPesel: 80010112345\r\nWydany przez: Prezydent\r\n");
    EXPECT_DOUBLE_EQ(Number("klienci", "Rab", a), 2.5);
    EXPECT_EQ(Number("klienci", "Dni", a), 14);
    EXPECT_EQ(S(Value("klienci", "Nazw", "Alias = '5250007313'")), "5250007313");
    EXPECT_EQ(S(Value("klienci", "Nazw", "Alias = 'IMPORT'")), "IMPORT");
    // The same file again: no client twice.
    r = ImportRafsoftClients(lines.join("\r\n").toUtf8());
    ASSERT_TRUE(r.ok) << S(r.Message());
    // The client without names and the one called "IMPORT" are found again as well, so the count
    // stays at three.
    EXPECT_EQ(Count("klienci"), 3);
    // Only the header: nothing, and the notice says so.
    r = ImportRafsoftClients("naglowek\r\n");
    EXPECT_EQ(S(r.Message()), "Wczytano 0 pozycji");
    // A line that cannot be stored is named, and nothing of the file is written.
    f[26] = "czternaście";
    r = ImportRafsoftClients(("h\r\n;NOWY;Nowy\r\n" + f.join(";")).toUtf8());
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.Message().contains("Wiersz 3, pole 27")) << S(r.Message());
    EXPECT_EQ(Count("klienci", "Alias = 'NOWY'"), 0);
}

TEST_P(RafsoftFilesTest, InvoiceNumberedInItsRegisterAndFoundAgain) {
    // Invoices 1 to 4 of March 2009 fill the register, so the imported one must get 5, whatever
    // number its printed text begins with.
    for (int n = 1; n <= 4; ++n)
        ASSERT_EQ(InsertRow("faktury", {{"ID", "F" + QString::number(n)}, {"Rej", "FV"}, {"Typ", "VAT"},
                                        {"Nr", n}, {"Rok", "2009"}, {"Mc", "03"}, {"Anul", "N"}}), 1);
    // The lines that matter are the third with the kind of document, the sixth with the printed
    // number and the seventh with the date, from which year and month are taken.
    const QByteArray file = "x\r\nx\r\nFaktura VAT\r\nx\r\nx\r\n17/03/2009\r\n15.03.2009\r\nreszta\r\n";
    CardImportOutcome r = ImportRafsoftInvoice(file);
    ASSERT_TRUE(r.ok) << S(r.Message());
    const QString w = "NrR = '17/03/2009'";
    EXPECT_EQ(Number("faktury", "Nr", w), 5);
    EXPECT_EQ(S(Value("faktury", "Rok", w)), "2009");
    EXPECT_EQ(S(Value("faktury", "Mc", w)), "03");
    EXPECT_EQ(S(Value("faktury", "Typ", w)), "VAT");
    EXPECT_EQ(S(Value("faktury", "Rej", w)), "FV");
    EXPECT_EQ(S(Value("faktury", "NB", w)), "N");
    EXPECT_TRUE(Value("faktury", "ID", w).startsWith("IMP."));
    // Read again: the same header, no second number.
    r = ImportRafsoftInvoice(file);
    ASSERT_TRUE(r.ok) << S(r.Message());
    EXPECT_EQ(r.updated, 1);
    // Four invoices from the start and one imported: the second reading added none.
    EXPECT_EQ(Count("faktury"), 5);
    // An invoice of the firm's own that prints the same number is not taken for it: the file's
    // invoice is added, and the firm's invoice keeps its own columns.
    ASSERT_EQ(InsertRow("faktury", {{"ID", "OWN"}, {"Rej", "FV"}, {"Typ", "VAT"}, {"Nr", 9},
                                    {"Rok", "2009"}, {"Mc", "03"}, {"NrR", "9/03/2009"},
                                    {"Akt", "N"}, {"Anul", "N"}}), 1);
    r = ImportRafsoftInvoice("x\r\nx\r\nFaktura VAT\r\nx\r\nx\r\n9/03/2009\r\n16.03.2009\r\n");
    ASSERT_TRUE(r.ok) << S(r.Message());
    EXPECT_EQ(r.inserted, 1);
    // The prefix "IMP." tells an imported invoice from one of the firm's own with the same printed
    // number.
    EXPECT_EQ(Count("faktury", "NrR = '9/03/2009' AND ID LIKE 'IMP.%'"), 1);
    // "N" was put in by hand above and shows that the import left the firm's row alone.
    EXPECT_EQ(S(Value("faktury", "Akt", "ID = 'OWN'")), "N");
    // Removes both invoices with this number, so that the last check can count on five again.
    ASSERT_EQ(ExecSql("DELETE FROM " + Tab("faktury") + " WHERE NrR = '9/03/2009'"), 1);
    // Too short, or no date on line 7: nothing stored.
    EXPECT_FALSE(ImportRafsoftInvoice("a\r\nb\r\nc\r\n").ok);
    // The text has the form of a date, but February has no day 31, so the form alone must not be
    // enough.
    r = ImportRafsoftInvoice("x\r\nx\r\nx\r\nx\r\nx\r\n1/A\r\n31.02.2009\r\n");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.Message().contains("Wiersz 7")) << S(r.Message());
    EXPECT_EQ(Count("faktury"), 5);
}

TEST_P(RafsoftFilesTest, BrokenAtEveryStatementWritesNothing) {
    // Two goods with different units and one shared group make the import write several rows to
    // both tables, so a failure can fall between them.
    const QByteArray prices = Record("A", "A1", "23%", "szt", "G") + Record("B", "B1", "23%", "kg", "G");
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const CardImportOutcome r = ImportRafsoftPriceList(prices);
            return test::SaveOutcome{r.ok, r.Message()};
        },
        {"towary", "defs"});
    const QByteArray invoice = "x\r\nx\r\nx\r\nx\r\nx\r\n9/2009\r\n15.03.2009\r\n";
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const CardImportOutcome r = ImportRafsoftInvoice(invoice);
            return test::SaveOutcome{r.ok, r.Message()};
        },
        {"faktury"});
}

// Without this line GTest has no engine to pass to the TEST_P cases and would not run them.
INSTANTIATE_TEST_SUITE_P(Engines, RafsoftFilesTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
