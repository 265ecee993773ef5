// The import of a Symfonia text file on every engine: clients, goods and documents with their
// lines as the file gives them, the whole file checked before anything is written, a rerun that
// updates instead of adding, sums worked out from the lines, and the import broken at every
// statement; the export of a period with each kind of document as the format's own kind.
#include <gtest/gtest.h>

#include <QSqlField>
#include <QSqlRecord>

#include "core/tests/KontrolTest.h"
#include "core/tests/TestDb.h"
#include "exchange/import/SymfoniaExport.h"
#include "exchange/import/SymfoniaImport.h"
#include "exchange/import/SymfoniaText.h"
#include "exchange/import/tests/BrokenRead.h"

namespace trovela {
namespace {

using test::S;

// Runs the Symfonia import and export against real tables on each engine and checks the stored
// rows or the exported bytes. The import tests go one way: raw bytes pass through
// ReadSymfoniaBytes into ImportSymfonia, and the result is read back with plain SQL instead of
// through the program's own card code. The export tests fill the tables first, build the bytes and
// parse them again with the same reader. The fixture creates the tables and the one TFkontrol
// before each test and clears the global pointer to it afterwards. Tests of a single line,
// document or kind need no tables and do without the fixture.
class SymfoniaImportTest : public test::EngineTest {
  protected:
    void SetUp() override {
        // The base set-up can skip or fail, but that ends only its own function, so the state is
        // checked before going on. The same holds for the table creation below.
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"defs", "towary", "klienci", "faktury", "spec", "firmy"});
        if (HasFatalFailure()) return;
        test::ResetKontrolSession();
        kontrol_ = std::make_unique<TFkontrol>();
        // The global only borrows the object; kontrol_ owns it.
        Fkontrol = kontrol_.get();
        test::TestUi().Reset();
    }
    void TearDown() override {
        // The global is cleared before the object is destroyed, so nothing can reach a deleted
        // TFkontrol through it while the base class tears down.
        Fkontrol = nullptr;
        kontrol_.reset();
        EngineTest::TearDown();
    }
    // The condition is pasted into the SQL as it stands, so callers quote their own literals. The
    // default 1=1 keeps the WHERE clause valid when the whole table is counted.
    static int Count(const char* table, const QString& where = "1=1") {
        return QueryValue(QString("SELECT COUNT(*) FROM ") + Tab(table) + " WHERE " + where).toInt();
    }
    static QString Value(const char* table, const char* column, const QString& where) {
        return QueryValue(QString("SELECT ") + column + " FROM " + Tab(table) + " WHERE " + where).toString();
    }
    // The mode picks what is taken from the file: K clients, T goods, D documents. Blocks of
    // another kind may be present, as the goods block at the end of Clients shows.
    static CardImportOutcome Run(const QByteArray& bytes, const QString& mode, bool barcode = false) {
        SymfoniaImportChoice c;
        c.mode = mode;
        c.barcodeKey = barcode;
        return ImportSymfonia(ReadSymfoniaBytes(bytes), c);
    }
    // The firm, two clients (one cancelled), a card in two warehouses and five documents with four
    // lines, three of the documents live and issued in March 2026.
    static void FillPeriod() {
        // A failed ASSERT here leaves only FillPeriod, not the test that called it, hence the
        // HasFatalFailure check after each call.
        ASSERT_EQ(InsertRow("firmy", {{"ID", "1"}, {"Alias", "firma"}, {"NS", "firma"}, {"Nazw", "Quilmoro"},
                                      {"Mail", "biuro@q.pl"}, {"Anul", "N"}}), 1);
        // The braces in the name would open and close blocks in the file, so the export has to
        // replace them. The second part of the name brings its own leading blank and is joined on
        // without another.
        ASSERT_EQ(InsertRow("klienci", {{"ID", "K1"}, {"Alias", "ABC"}, {"Nazw", "Firma {A}"}, {"Nazw2", " i syn"},
                                        {"OsU", "Jan"}, {"Rab", 2.5}, {"Anul", "N"}}), 1);
        // The cancelled client is the one on PA/1. The document is still exported, but no
        // Kontrahent block is written for it.
        ASSERT_EQ(InsertRow("klienci", {{"ID", "K2"}, {"Alias", "X"}, {"Anul", "T"}}), 1);
        // Both cards share the code M1 and differ in warehouse, so a card is told apart by code
        // and warehouse together. The purchase price 10.12345 has one decimal more than the file
        // carries.
        for (const char* mag : {"1", "2"})
            ASSERT_EQ(InsertRow("towary", {{"ID", QString("T") + mag}, {"Kod", "M1"}, {"Mag", mag}, {"Nazw", "Młotek"},
                                           {"Vat", 23}, {"CN1", 12}, {"CN2", 12.5}, {"Cz", 10.12345}, {"TU", "U"},
                                           {"Anul", "N"}}), 1);
        // F1 and F2 lie on the first and last day of March to show that both ends of the period
        // count. F4 falls inside it but is cancelled, and F5 is one day too late.
        struct Doc {
            const char *id, *nr, *typ, *client, *dwy, *anul;
        } docs[] = {{"F1", "FV/1", "VAT", "K1", "20260301", "N"}, {"F2", "FV/2", "VAT", "K1", "20260331", "N"},
                    {"F3", "PA/1", "PAR", "K2", "20260315", "N"}, {"F4", "FV/4", "VAT", "K1", "20260316", "T"},
                    {"F5", "FV/5", "VAT", "K1", "20260401", "N"}};
        for (const Doc& d : docs)
            ASSERT_EQ(InsertRow("faktury", {{"ID", d.id}, {"NrR", d.nr}, {"Typ", d.typ}, {"IDk", d.client}, {"Alias", "ABC"},
                                            {"DWy", d.dwy}, {"DSp", d.dwy}, {"Fp", "przelew"}, {"Dni", 14}, {"Rej", "FV"},
                                            {"Anul", d.anul}}), 1);
        // F1 names warehouse 2 on its first line and warehouse 1 on its second, the reverse of the
        // order in which the goods are exported. S4 is cancelled, which leaves F2 with one line.
        struct Line {
            const char *id, *doc, *mag;
            int poz;
            const char* anul;
        } lines[] = {{"S1", "F1", "2", 1, "N"}, {"S2", "F1", "1", 2, "N"}, {"S3", "F2", "1", 1, "N"}, {"S4", "F2", "1", 2, "T"}};
        for (const Line& l : lines)
            ASSERT_EQ(InsertRow("spec", {{"ID", l.id}, {"IDf", l.doc}, {"Kod", "M1"}, {"Mag", l.mag}, {"Poz", l.poz},
                                         {"il", 2}, {"CN", 12.5}, {"VAT", 23}, {"stVAT", 2}, {"JM", "szt"}, {"Anul", l.anul}}), 1);
    }
    // Owner of the object that Fkontrol points to during a test.
    std::unique_ptr<TFkontrol> kontrol_;
};

// The bytes are in Windows-1250: B3 is ł, A3 Ł, F3 ó and 9F ź. The d after F3 is written as \x64
// because a plain d is a hex digit and would be drawn into the escape before it. The second client
// has no id, and the nested note stands before the client's own keys.
const QByteArray Clients =
    "INFO{\r\n\tKontrahent{\r\n\t\tid =-1199895893\r\n\t\tkod =firma\r\n\t}\r\n}\r\n"
    "Kontrahent{\r\n\tNotatka_Dl{\r\n\t\topis =\r\n\t}\r\n\tid =65536\r\n\tkod =ABC\r\n"
    "\tnazwa =O'Neil sp. z o.o.\r\n\tulica =D\xB3uga\r\n\tdom =5\r\n\tlokal =2\r\n"
    "\tmiejscowosc =\xA3\xF3\x64\x9F\r\n\trejon =Centrum\r\n\tnazwisko =Nowak\r\n\timie =Jan\r\n"
    "\tupust =2,5\r\n\tNazwaRodzaju =Kontrahenci\xA0\r\n"
    "\tNazwaKatalogu =\\@Kontrahenci\\@Odbiorcy\\@Okolica\r\n}\r\n"
    "Kontrahent{\r\n\tkod =BEZID\r\n\tnazwa =Bez id\r\n}\r\n"
    "Towar{\r\n\tkod =T1\r\n}\r\n";

TEST_P(SymfoniaImportTest, ClientsOnceAndUpdatedOnARerun) {
    CardImportOutcome r = Run(Clients, "K");
    ASSERT_TRUE(r.ok) << S(r.Message());
    // Two of the four top blocks are clients; INFO and Towar add nothing in this mode.
    EXPECT_EQ(r.inserted, 2);
    EXPECT_EQ(Count("klienci"), 2);  // the seller inside INFO is no client
    const QString abc = "ID = '65536'";
    EXPECT_EQ(S(Value("klienci", "Alias", abc)), "ABC");
    // The apostrophe is stored as a backtick.
    EXPECT_EQ(S(Value("klienci", "Nazw", abc)), "O`Neil sp. z o.o.");
    // Street, house and flat come from three keys and are joined with blanks.
    EXPECT_EQ(S(Value("klienci", "Ulic", abc)), "Długa 5 2");
    EXPECT_EQ(S(Value("klienci", "Mias", abc)), "Łódź");
    // The first level of the catalogue path, Kontrahenci, is dropped; the deeper levels keep their
    // separator.
    EXPECT_EQ(S(Value("klienci", "Gr", abc)), "Odbiorcy\\@Okolica");
    EXPECT_EQ(S(Value("klienci", "OsU", abc)), "Nowak Jan");
    EXPECT_EQ(S(Value("klienci", "IDz", abc)), "65536");
    EXPECT_DOUBLE_EQ(QueryValue("SELECT Rab FROM " + Tab("klienci") + " WHERE " + abc).toDouble(), 2.5);
    // A client without an id in the file gets a generated one beginning with isy.
    EXPECT_TRUE(Value("klienci", "ID", "Alias = 'BEZID'").startsWith("isy"));

    // The same file again with a changed name: nothing added, both clients updated.
    QByteArray again = Clients;
    // The renamed client is the one without an id, so the rerun has only its code to find it by.
    // If the match failed, the count would rise to 3.
    again.replace("nazwa =Bez id", "nazwa =Bez id 2");
    r = Run(again, "K");
    ASSERT_TRUE(r.ok) << S(r.Message());
    EXPECT_EQ(r.inserted, 0);
    EXPECT_EQ(r.updated, 2);
    EXPECT_EQ(Count("klienci"), 2);
    EXPECT_EQ(S(Value("klienci", "Nazw", "Alias = 'BEZID'")), "Bez id 2");
}

TEST_P(SymfoniaImportTest, GoodsByCodeOrBarcode) {
    // The repeated keys test which value is taken. Of three names the first is empty, so the
    // second is stored and the third ignored; of the two nested opis values the one inside
    // Nazwa_Dl becomes the description.
    const QByteArray goods =
        "Towar{\r\n\tNotatka_Dl{\r\n\t\topis =pierwszy\r\n\t}\r\n\tNazwa_Dl{\r\n\t\topis =drugi\r\n\t}\r\n"
        "\tid =65536\r\n\tkod =T1\r\n\tkodpaskowy =590\r\n\tnazwa =\r\n\tnazwa =M\xB3otek\r\n\tnazwa =Inny\r\n"
        "\tstawkaVAT =23\r\n\tcbazowa =10\r\n\tcenaa =12.5000\r\n\tcenab =20\r\n\tjm =szt\r\n"
        "\ttypks =Us\xB3uga\r\n\tNazwaRodzaju =Towary\r\n\tNazwaKatalogu =\\@Towary\\@Narz\xEA\x64zia\r\n}\r\n"
        "Towar{\r\n\tid =65537\r\n\tkod =T2\r\n\tkodpaskowy =591\r\n\tstawkaVAT =zw\r\n}\r\n";
    CardImportOutcome r = Run(goods, "T");
    ASSERT_TRUE(r.ok) << S(r.Message());
    EXPECT_EQ(Count("towary"), 2);
    const QString t1 = "Kod = 'T1'";
    EXPECT_EQ(S(Value("towary", "Nazw", t1)), "Młotek");
    EXPECT_EQ(S(Value("towary", "Opis", t1)), "drugi");
    EXPECT_EQ(S(Value("towary", "TU", t1)), "U");
    EXPECT_EQ(S(Value("towary", "NVat", t1)), "23%");
    EXPECT_EQ(S(Value("towary", "Gr", t1)), "Narzędzia");
    // The gross price comes from cenaa and the card's rate: 12.50 plus 23% is 15.375. Neither
    // cbazowa nor cenab goes into it.
    EXPECT_DOUBLE_EQ(QueryValue("SELECT CB1 FROM " + Tab("towary") + " WHERE " + t1).toDouble(), 1.23 * 12.5);
    // On a goods card the exempt rate zw is stored as 0%, whereas a document line keeps it as ZW.
    EXPECT_EQ(S(Value("towary", "NVat", "Kod = 'T2'")), "0%");
    // By bar code: the cards found by their ids get the bar code as their code.
    r = Run(goods, "T", true);
    ASSERT_TRUE(r.ok) << S(r.Message());
    // Both cards are updated although their codes change, so a rerun by bar code adds no second
    // card.
    EXPECT_EQ(r.updated, 2);
    EXPECT_EQ(S(Value("towary", "Kod", "ID = '65536'")), "590");
}

const QByteArray Documents =
    "Dokument{\r\n\trodzaj_dok =sprzeda\xBFy\r\n\tNotatka_Dl{\r\n\t\topis =\r\n\t}\r\n"
    "\tkod =FV/7/2026\r\n\tdata =2026-03-31\r\n\tdatasp =2026-03-30\r\n\ttyp_dk =FVS\r\n"
    "\tkodKH =ABC\r\n\tkhnazwa =Klient\r\n\tkhadres =D\xB3uga \r\n\tkhdom =5\r\n"
    "\tforma_platnosci =przelew 14 dni\r\n"
    "\tPozycja dokumentu{\r\n\t\tkod =T1\r\n\t\topis_pozycji =M\xB3otek\r\n\t\tilosc =2.000000000000\r\n"
    "\t\tcena =10.000000000000\r\n\t\tstawkaVAT =23\r\n\t}\r\n"
    "\tPozycja dokumentu{\r\n\t\tkod =T2\r\n\t\tilosc =1\r\n\t\tcena =5.5\r\n\t\tstawkaVAT =8\r\n\t}\r\n"
    "\tRejestr{\r\n\t\tkod =X\r\n\t}\r\n}\r\n"
    "Dokument{\r\n\tkod =PA/1\r\n\tdata =2026-03-31\r\n\ttyp_dk =PAR\r\n"
    "\tPozycja dokumentu{\r\n\t\tkod =T1\r\n\t\tilosc =1\r\n\t\tcena =1\r\n\t\tstawkaVAT =23\r\n\t}\r\n}\r\n";

TEST_P(SymfoniaImportTest, DocumentsWithTheirLinesAndSums) {
    CardImportOutcome r = Run(Documents, "D");
    ASSERT_TRUE(r.ok) << S(r.Message());
    EXPECT_EQ(Count("faktury"), 2);
    EXPECT_EQ(Count("spec"), 3);
    const QString fv = "NrR = 'FV/7/2026'";
    const QString id = Value("faktury", "ID", fv);
    EXPECT_TRUE(id.startsWith("isy"));
    EXPECT_EQ(S(Value("faktury", "Typ", fv)), "VAT");
    // Dates lose their dashes on the way in: 2026-03-31 is stored as 20260331.
    EXPECT_EQ(S(Value("faktury", "DWy", fv)), "20260331");
    EXPECT_EQ(S(Value("faktury", "DSp", fv)), "20260330");
    EXPECT_EQ(S(Value("faktury", "Ulic", fv)), "Długa5");  // the blank after the street is trimmed
    EXPECT_EQ(S(Value("faktury", "Fp", fv)), "przelew 14 dni");
    // 2 × 10.00 at 23% and 1 × 5.50 at 8%.
    EXPECT_DOUBLE_EQ(QueryValue("SELECT N2 FROM " + Tab("faktury") + " WHERE " + fv).toDouble(), 20);
    EXPECT_DOUBLE_EQ(QueryValue("SELECT V2 FROM " + Tab("faktury") + " WHERE " + fv).toDouble(), 4.6);
    EXPECT_DOUBLE_EQ(QueryValue("SELECT N1 FROM " + Tab("faktury") + " WHERE " + fv).toDouble(), 5.5);
    // Net 20.00 and 5.50 plus VAT 4.60 and 0.44 give 30.54. The file itself holds no total.
    EXPECT_DOUBLE_EQ(QueryValue("SELECT Wart FROM " + Tab("faktury") + " WHERE " + fv).toDouble(), 30.54);
    // Lines belong to a document through IDf, which holds the generated document ID.
    EXPECT_EQ(Count("spec", "IDf = '" + id + "'"), 2);
    EXPECT_EQ(S(Value("spec", "Nazw", "IDf = '" + id + "' AND Kod = 'T1'")), "Młotek");
    EXPECT_EQ(S(Value("faktury", "Typ", "NrR = 'PA/1'")), "PAR");
    // The line's type stays VAT even though its document is a PAR.
    EXPECT_EQ(S(Value("spec", "Typ", "NrR = 'PA/1'")), "VAT");

    // Again: the documents are replaced, their lines not doubled.
    r = Run(Documents, "D");
    ASSERT_TRUE(r.ok) << S(r.Message());
    EXPECT_EQ(r.updated, 2);
    EXPECT_EQ(Count("faktury"), 2);
    EXPECT_EQ(Count("spec"), 3);
    // The replaced document keeps its ID, so whatever refers to it still finds it.
    EXPECT_EQ(S(Value("faktury", "ID", fv)), S(id));

    // A document of the program with a number of the file stays as it is.
    ASSERT_EQ(ExecSql("UPDATE " + Tab("faktury") + " SET ID = 'F.1' WHERE NrR = 'PA/1'"), 1);
    QStringList skipped;
    SymfoniaImportChoice c;
    c.mode = "D";
    // Called directly because Run does not hand out the list of skipped documents. Only the ID was
    // changed since the last run, so it is the ID that tells an imported document from one of the
    // program's own.
    r = ImportSymfonia(ReadSymfoniaBytes(Documents), c, {}, &skipped);
    // Skipping a document is no failure: the import still succeeds and reports it in the list.
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(S(skipped.join("|")), "Wiersz 32: dokument PA/1 jest już w programie; pominięto");
}

// Each line's sum goes to the VAT class of its rate: 5% with the other rates, exempt sales apart.
TEST_P(SymfoniaImportTest, EveryRateOfADocumentIsSummedInItsOwnClass) {
    QByteArray file = "Dokument{\r\n\tkod =FV/9\r\n\tdata =2026-03-31\r\n";
    // Each line is 1 × 100.00 with the rate as part of its code, so every class sum can be read
    // off directly.
    for (const char* rate : {"23", "8", "5", "0", "zw", "np"})
        file += QByteArray("\tPozycja dokumentu{\r\n\t\tkod =T") + rate +
                "\r\n\t\tilosc =1\r\n\t\tcena =100.00\r\n\t\tstawkaVAT =" + rate +
                "\r\n\t}\r\n";
    file += "}\r\n";
    const CardImportOutcome r = Run(file, "D");
    ASSERT_TRUE(r.ok) << S(r.Message());
    auto sum = [](const char* column) {
        return QueryValue(QString("SELECT ") + column + " FROM " + Tab("faktury") + " WHERE NrR = 'FV/9'")
            .toDouble();
    };
    EXPECT_DOUBLE_EQ(sum("N2"), 100);
    EXPECT_DOUBLE_EQ(sum("V2"), 23);
    EXPECT_DOUBLE_EQ(sum("N1"), 100);
    EXPECT_DOUBLE_EQ(sum("V1"), 8);
    EXPECT_DOUBLE_EQ(sum("N4"), 100);
    EXPECT_DOUBLE_EQ(sum("V4"), 5);
    EXPECT_DOUBLE_EQ(sum("N0"), 100);
    // zw and np share class 3, hence 200 here.
    EXPECT_DOUBLE_EQ(sum("N3"), 200);
    // Six lines of 100 make 600 net; the VAT of 23, 8 and 5 brings it to 636.
    EXPECT_DOUBLE_EQ(sum("Wart"), 636);
    struct Line {
        const char *code, *label;
        int klass;
    };
    // The class number is the digit of the sum columns: a 5% line with class 4 is summed in N4 and
    // V4. ZW and NP share a class but keep separate labels.
    for (const Line& l : {Line{"T23", "23%", 2}, Line{"T8", "8%", 1}, Line{"T5", "5%", 4},
                          Line{"T0", "0%", 0}, Line{"Tzw", "ZW", 3}, Line{"Tnp", "NP", 3}}) {
        const QString where = QString("NrR = 'FV/9' AND Kod = '%1'").arg(l.code);
        EXPECT_EQ(QueryValue("SELECT stVAT FROM " + Tab("spec") + " WHERE " + where).toInt(), l.klass) << l.code;
        EXPECT_EQ(S(Value("spec", "NVat", where)), l.label) << l.code;
    }
}

TEST_P(SymfoniaImportTest, AFileWithProblemsWritesNothing) {
    // Each file has its own kind of fault, and the message must name the line. A bad value is
    // reported at its own line, while a repeated id, a missing code and an unclosed block are
    // reported at the line where the block opens. 1e400 looks like a number but is beyond the
    // range of a double.
    struct Case {
        QByteArray file;
        const char* mode;
        const char* problem;
    } cases[] = {
        {"Kontrahent{\r\n\tid =1\r\n\tnazwa =A{B\r\n}\r\nKontrahent{\r\n\tid =2\r\n}\r\n", "K",
         "Wiersz 3: znak „{” w wartości klucza „nazwa”"},
        {"Kontrahent{\r\n\tid =1\r\n\tupust =du\xBF\x6F\r\n}\r\n", "K", "Wiersz 3: upust „dużo” nie jest liczbą"},
        {"Kontrahent{\r\n\tid =1\r\n}\r\nKontrahent{\r\n\tid =1\r\n}\r\n", "K",
         "Wiersz 4: id 1 występuje w pliku po raz drugi"},
        {"Towar{\r\n\tid =1\r\n\tnazwa =x\r\n}\r\n", "T", "Wiersz 1: towar bez kodu"},
        {"Dokument{\r\n\tkod =F/1\r\n\tdata =2026-02-30\r\n}\r\n", "D",
         "Wiersz 3: data „2026-02-30” nie jest datą rrrr-mm-dd"},
        {"Dokument{\r\n\tkod =F/1\r\n\tdata =2026-02-03\r\n\tPozycja dokumentu{\r\n\t\tilosc =1e400\r\n\t}\r\n}\r\n",
         "D", "Wiersz 5: ilosc „1e400” nie jest liczbą"},
        {"Dokument{\r\n\tkod =F/1\r\n\tdata =2026-02-03\r\n", "D", "Wiersz 1: blok „Dokument{” nie jest zamknięty"},
    };
    for (const Case& c : cases) {
        const CardImportOutcome r = Run(c.file, c.mode);
        EXPECT_FALSE(r.ok) << c.problem;
        // Stops the test before first() is called on an empty list.
        ASSERT_FALSE(r.problems.isEmpty()) << c.problem;
        EXPECT_EQ(S(r.problems.first()), c.problem);
        EXPECT_TRUE(r.Message().startsWith("Nie zaimportowano żadnej pozycji"));
        // Counts cannot be negative, so a sum of 0 means that each of the four tables is empty.
        EXPECT_EQ(Count("klienci") + Count("towary") + Count("faktury") + Count("spec"), 0) << c.problem;
    }
}

TEST_P(SymfoniaImportTest, BrokenAtEveryStatementWritesNothing) {
    // One complete import first, so that the broken runs have stored documents and lines to
    // replace and a half-finished replacement would show.
    ASSERT_TRUE(Run(Documents, "D").ok);
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const CardImportOutcome r = Run(Documents, "D");
            return test::SaveOutcome{r.ok, r.Message()};
        },
        {"faktury", "spec"});
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const CardImportOutcome r = Run(Clients, "K");
            return test::SaveOutcome{r.ok, r.Message()};
        },
        {"klienci", "defs"});
}

TEST_P(SymfoniaImportTest, ExportOfAPeriod) {
    FillPeriod();
    if (HasFatalFailure()) return;
    QByteArray bytes;
    QString error;
    int count = 0;
    ASSERT_TRUE(BuildSymfoniaExport("20260301", "20260331", {}, &bytes, &error, {}, &count)) << S(error);
    // The count is of documents, not of blocks: FV/1, PA/1 and FV/2.
    EXPECT_EQ(count, 3);
    const SymfoniaFile f = ReadSymfoniaBytes(bytes);
    EXPECT_TRUE(f.errors.isEmpty()) << S(f.errors.join("\n"));
    QStringList order;
    // Value reads a block's own keys, so INFO shows neither id nor code, its firm being nested
    // inside. Goods and clients are numbered separately, both from 65536, and the client of FV/1
    // is not repeated for FV/2.
    for (int t : f.top) order << f.blocks[size_t(t)].name + ":" + f.blocks[size_t(t)].Value("id") + f.blocks[size_t(t)].Value("kod");
    // The goods of the first document in code and warehouse order, then its client, then it.
    EXPECT_EQ(S(order.join(" ")), "INFO: Towar:65536M1 Towar:65537M1 Kontrahent:65536ABC Dokument:FV/1 "
                                  "Dokument:PA/1 Dokument:FV/2");
    EXPECT_TRUE(bytes.contains("\t\tkod =firma\r\n\t\tnazwa =Quilmoro\r\n")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("\tnazwa =Firma (A) i syn\r\n"));
    // CN1 goes out as cenaa and CN2 as cenab, with four decimals.
    EXPECT_TRUE(bytes.contains("\tcenaa =12.0000\r\n\tcenaawal =\r\n\tmarzab =\r\n\tcenab =12.5000\r\n"));
    // 10.12345 is rounded to four decimals, not cut off.
    EXPECT_TRUE(bytes.contains("\tcbazowa =10.1235\r\n"));
    EXPECT_TRUE(bytes.contains("\ttypks =Us\xB3uga\r\n"));
    EXPECT_TRUE(bytes.contains("\tnazwa =Paragon\r\n\tgrupacen =5\r\n\tflag =-30720\r\n\tdata =2026-03-15\r\n"
                               "\tdatasp =2026-03-15\r\n\ttyp_dk =PAR\r\n"));
    EXPECT_TRUE(bytes.contains("\tforma_platnosci =przelew 14 dni\r\n"));
    EXPECT_TRUE(bytes.contains("\tPozycja dokumentu{\r\n\t\tkod =M1\r\n\t\topis_pozycji =\r\n\t\tjm =szt\r\n"
                               "\t\tjmwp =szt\r\n\t\tilosc =2.000000000000\r\n\t\tiloscwp =2.000000000000\r\n"
                               "\t\tcenawal =0.000000000000\r\n\t\tcena =12.500000000000\r\n"
                               "\t\twartNetto =25.000000000000\r\n\t\twartVat =5.750000000000\r\n"));
    // Index 6 follows from the order checked above: INFO, two goods, one client, FV/1, PA/1, FV/2.
    const int fv2 = f.top[6];
    EXPECT_EQ(f.Children(fv2, "Pozycja dokumentu").size(), 1);  // the cancelled line left out
    // The goods of the export read back by the goods import.
    SymfoniaImportChoice c;
    c.mode = "T";
    // The expected 1 is not a row count, as FillPeriod put two cards in the table.
    ASSERT_EQ(ExecSql("DELETE FROM " + Tab("towary")), 1);
    const CardImportOutcome r = ImportSymfonia(f, c);
    ASSERT_TRUE(r.ok) << S(r.Message());
    EXPECT_EQ(Count("towary"), 1);  // both blocks name M1 in the main warehouse: one card, updated
}

// The read of the firm's clients broken off at every step of its rows: the import fails with the
// engine's text and writes nothing, where it took the clients it did not read for new ones.
TEST_P(SymfoniaImportTest, AReadOfTheCardsBrokenOffPartwayWritesNothing) {
    if (DM1->Dialect() != SqlDialect::SQLite) GTEST_SKIP() << "SQLite's progress handler breaks the read";
    QByteArray file;
    for (int i = 1; i <= 3; ++i)
        file += "Kontrahent{\r\n\tid =" + QByteArray::number(65535 + i) + "\r\n\tkod =K" + QByteArray::number(i) +
                "\r\n\tnazwa =Klient " + QByteArray::number(i) + "\r\n}\r\n";
    // The three clients must be stored beforehand: the broken reruns look for them, and any client
    // missed by the read would seem new.
    ASSERT_TRUE(Run(file, "K").ok);
    test::ExpectABrokenReadFails(
        "SELECT ID, Alias FROM " + Tab("klienci"),
        [&] {
            const CardImportOutcome r = Run(file, "K");
            return test::SaveOutcome{r.ok, r.Message()};
        },
        {"klienci", "defs"});
    // Neither the broken reruns nor a completed one added a fourth client.
    EXPECT_EQ(Count("klienci"), 3);
}

// Each read of the export broken off at every step of its rows: the export fails with the engine's
// text; unbroken, it gives the whole file. Never the file of the rows read before the break.
TEST_P(SymfoniaImportTest, ExportWithAReadBrokenOffPartwayGivesNoFile) {
    if (DM1->Dialect() != SqlDialect::SQLite) GTEST_SKIP() << "SQLite's progress handler breaks the read";
    FillPeriod();
    if (HasFatalFailure()) return;
    // The unbroken export, kept as the measure for every later run that reports success.
    QByteArray whole;
    QString error;
    ASSERT_TRUE(BuildSymfoniaExport("20260301", "20260331", {}, &whole, &error)) << S(error);
    // A text of each of the four reads: the lines, the documents, the goods, the clients.
    for (const char* read : {"s.stVAT FROM", "f.przel FROM", "CN4, JM, Gr FROM", "BankN, Rab FROM"})
        test::ExpectABrokenReadFails(
            read,
            [&] {
                QByteArray bytes;
                QString why;
                const bool ok = BuildSymfoniaExport("20260301", "20260331", {}, &bytes, &why);
                // A run may fail, but one that succeeds must give the same bytes as the unbroken
                // export; a shorter file reported as success is the error looked for.
                if (ok) {
                    EXPECT_EQ(bytes, whole) << read;
                }
                return test::SaveOutcome{ok, why};
            },
            {});
}

// A line's VAT is the rate of its net value, never the rounded VAT of one unit times the quantity.
TEST(SymfoniaExportLines, TheVatOfALineIsWorkedOutFromItsNetValue) {
    struct Case {
        double cn, il, vat;
        const char *net, *tax;
    };
    // 0.33 × 100 tells the two ways apart: 23% of 33.00 is 7.59, while a unit VAT of 0.08 times
    // 100 would be 8.00. 10.01 × 1.5 is 15.015 and rounds up to 15.02, and a negative quantity
    // gives negative net and VAT.
    for (const Case& c : {Case{12.5, 2, 23, "25.00", "5.75"}, Case{0.33, 100, 23, "33.00", "7.59"},
                          Case{0.05, 7, 23, "0.35", "0.08"}, Case{1.99, 3, 8, "5.97", "0.48"},
                          Case{10.01, 1.5, 5, "15.02", "0.75"}, Case{4.07, -3, 23, "-12.21", "-2.81"},
                          Case{3.5, 4, 0, "14.00", "0.00"}}) {
        QSqlRecord line;
        for (const auto& [name, value] : {std::pair{"CN", QVariant(c.cn)}, std::pair{"il", QVariant(c.il)},
                                          std::pair{"VAT", QVariant(c.vat)}}) {
            QSqlField f(name, QMetaType(QMetaType::Double));
            f.setValue(value);
            line.append(f);
        }
        SymfoniaWriter w;
        WriteSymfoniaLine(w, line);
        // The written text is read back by the import's reader, so the values are compared by key
        // and not by their place in the text.
        const SymfoniaFile f = ReadSymfoniaText(w.Text());
        ASSERT_EQ(f.top.size(), 1);
        const SymfoniaBlock& b = f.blocks[size_t(f.top[0])];
        // Amounts are rounded to two decimals and then written with twelve, so ten zeros follow.
        EXPECT_EQ(S(b.Value("wartNetto")), std::string(c.net) + "0000000000") << c.cn << " x " << c.il;
        EXPECT_EQ(S(b.Value("wartVat")), std::string(c.tax) + "0000000000") << c.cn << " x " << c.il;
    }
}

QSqlRecord RecordOf(const QList<std::pair<const char*, QVariant>>& values) {
    QSqlRecord r;
    for (const auto& [name, value] : values) {
        QSqlField f(name, value.metaType());
        f.setValue(value);
        r.append(f);
    }
    return r;
}

// The file carries złoty: a document in another currency goes at its rate, quoted per its units.
TEST(SymfoniaExportLines, ADocumentInAnotherCurrencyGoesInZlotyAtItsRate) {
    struct Case {
        const char* wal;
        double kurs, przel, cn, il;
        const char *cena, *net, *tax;
    };
    // For EUR the price is 10 × 4.3215 = 43.22 rounded, but the net value is worked out from the
    // unrounded price: 129.645 gives 129.65, where 3 × 43.22 would be 129.66. HUF is quoted per
    // 100, so 10000 × 1.085 / 100 is 108.50. PLN ignores the rate in the record, and an empty
    // currency counts as złoty.
    for (const Case& c : {Case{"EUR", 4.3215, 1, 10, 3, "43.22", "129.65", "29.82"},
                          Case{"HUF", 1.085, 100, 10000, 1, "108.50", "108.50", "24.96"},
                          Case{"PLN", 4.3215, 1, 10, 3, "10.00", "30.00", "6.90"},
                          Case{"", 1, 1, 10, 3, "10.00", "30.00", "6.90"}}) {
        const QSqlRecord doc = RecordOf({{"Typ", QString("EXP")}, {"NrR", QString("E/1")}, {"Wal", QString(c.wal)},
                                         {"Kurs", c.kurs}, {"przel", c.przel}, {"DWy", QString("20260310")},
                                         {"DSp", QString("20260310")}});
        const QSqlRecord line = RecordOf({{"Kod", QString("A")}, {"CN", c.cn}, {"il", c.il}, {"VAT", 23.0}});
        SymfoniaWriter w;
        WriteSymfoniaDocument(w, doc, {line});
        const SymfoniaFile f = ReadSymfoniaText(w.Text());
        ASSERT_EQ(f.top.size(), 1);
        const QList<int> lines = f.Children(f.top[0], "Pozycja dokumentu");
        ASSERT_EQ(lines.size(), 1);
        const SymfoniaBlock& b = f.blocks[size_t(lines[0])];
        EXPECT_EQ(S(b.Value("cena")), std::string(c.cena) + "0000000000") << c.wal;
        EXPECT_EQ(S(b.Value("wartNetto")), std::string(c.net) + "0000000000") << c.wal;
        EXPECT_EQ(S(b.Value("wartVat")), std::string(c.tax) + "0000000000") << c.wal;
        // The amounts are already in złoty, so the document states a rate of 1; the original rate
        // would have them converted twice.
        EXPECT_EQ(S(f.blocks[size_t(f.top[0])].Value("kurs")), "1.000000000000");
    }
}

TEST(SymfoniaExportKinds, EachKindOfDocumentGoesAsTheFormatsOwnKind) {
    struct Case {
        const char *typ, *name, *code;
    };
    // All four correction types share FKS, and RAC goes out as an ordinary invoice, as does an
    // empty type.
    for (const Case& c : {Case{"VAT", "Faktura VAT", "FVS"}, Case{"RAC", "Faktura VAT", "FVS"},
                          Case{"PAR", "Paragon", "PAR"}, Case{"KOR", "Faktura korygująca", "FKS"},
                          Case{"KRR", "Faktura korygująca", "FKS"}, Case{"KMA", "Faktura korygująca", "FKS"},
                          Case{"KPA", "Faktura korygująca", "FKS"}, Case{"PRO", "Faktura pro forma", "FPF"},
                          Case{"", "Faktura VAT", "FVS"}}) {
        QString name;
        EXPECT_EQ(S(SymfoniaDocumentKind(c.typ, &name)), c.code) << c.typ;
        EXPECT_EQ(S(name), c.name) << c.typ;
    }
}

TEST_P(SymfoniaImportTest, AProFormaAndACorrectionAreExportedAsTheirOwnKinds) {
    // The ID serves as the number too, and neither document has lines or a client, so both are
    // exported without them.
    for (const auto& [id, typ] : {std::pair{"P1", "PRO"}, std::pair{"K1", "KOR"}})
        ASSERT_EQ(InsertRow("faktury", {{"ID", id}, {"NrR", id}, {"Typ", typ}, {"DWy", "20260310"},
                                        {"DSp", "20260310"}, {"Rej", typ}, {"Anul", "N"}}), 1);
    QByteArray bytes;
    QString error;
    ASSERT_TRUE(BuildSymfoniaExport("20260301", "20260331", {}, &bytes, &error)) << S(error);
    const SymfoniaFile f = ReadSymfoniaBytes(bytes);
    QStringList kinds;
    for (int t : f.top)
        if (f.blocks[size_t(t)].name == "Dokument")
            kinds << f.blocks[size_t(t)].Value("kod") + ":" + f.blocks[size_t(t)].Value("typ_dk") + ":" +
                         f.blocks[size_t(t)].Value("nazwa");
    // Sorted so that the comparison does not depend on the order of the documents in the file.
    kinds.sort();
    EXPECT_EQ(S(kinds.join("|")), "K1:FKS:Faktura korygująca|P1:FPF:Faktura pro forma");
}

// Repeats each TEST_P for every engine; the plain TEST cases run once.
INSTANTIATE_TEST_SUITE_P(Engines, SymfoniaImportTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
