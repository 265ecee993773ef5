// The dBase imports on every engine: files made with the dBase library, the deleted flag and the
// two DOS code pages, every kind of file with the rows it writes, reruns that update by key
// (no duplicate, no alias flip, stock kept), a stopped import and an import broken at every
// statement writing nothing.
#include <gtest/gtest.h>

#include <QFile>

#include "core/Globals.h"
#include "core/tests/SaveFaults.h"
#include "exchange/foreign/DbfImport.h"
#include "exchange/foreign/tests/ForeignFixture.h"
#include "exchange/import/tests/BrokenRead.h"

namespace trovela {
namespace {

using test::S;

// The parts are name, type, width and, for numbers, the decimals. Client below gives 23 values in
// exactly this order, so a field added or moved here has to be added or moved there.
const QStringList ClientFields = {
    "ID:C:10",     "NAZWA:C:40",  "NAZWA_CALA:C:60", "NAZWA_CD:C:40", "SYMBOL:C:10",
    "ADRES:C:40",  "KOD_P:C:6",   "MIASTO:C:30",     "TELEFON:C:20",  "FAX:C:20",
    "EMAIL1:C:40", "EMAIL2:C:40", "WWW:C:40",        "NIP:C:13",      "REGON:C:14",
    "PODP_ODB:C:30", "BANK:C:30", "BANK_CD:C:30",    "NR_RACH:C:40",  "UWAGI:C:40",
    "UWAGI_CD:C:40", "UWAGI_CD2:C:40", "STALYUPUST:N:6:2"};

// The fixed values differ from field to field so that a check shows where a written value came
// from: "gg" sits in EMAIL2 and is later found in the client's GG. The blank before "BP" is
// intended; a check on the joined bank name depends on it.
QVariantList Client(const QString& id, const QString& name, const QString& full,
                    const QString& cont = {}, double discount = 0) {
    return {id,     name,   full,   cont,   "GR",    "Długa 1", "00-001", "Łódź", "111",
            "222",  "a@b.pl", "gg",  "www.x", "5260001246", "123", "Jan", "PKO", " BP", "12 34",
            "u1",   "u2",   "u3",   discount};
}

const QStringList GoodsFields = {"IND:C:10",   "NAZWA:C:40",  "SYMBOL:C:10", "PV:N:3:0",
                                 "JM:C:5",     "CENA_ZAK:N:12:2", "CENA1:N:12:2", "CENA1B:N:12:2",
                                 "CENA2:N:12:2", "CENA2B:N:12:2", "CENA3:N:12:2", "CENA3B:N:12:2",
                                 "ZAPAS:N:12:3", "ZAPAS_MIN:N:12:3", "SWW:C:20"};

// Gross prices are the net ones at 23%: 11 gives 13.53 and 12 gives 14.76. The stock is at index
// 12 and the minimum at index 13, which the services test relies on when it takes values out.
QVariantList Goods(const QString& ind, const QString& name, double stock, double minimum,
                   double price = 10) {
    return {ind, name, "SYM", 23, "szt", 8, price, price * 1.23, 11, 13.53, 12, 14.76, stock,
            minimum, "10.11"};
}

class DbfImportTest : public test::ForeignTest {
  protected:
    QString File(const QString& name) const { return Folder() + "/" + name; }
    // Reads from the test's own folder, with Mazovia unless told otherwise. A test that calls
    // ImportDbfFile directly does so to pass a progress function.
    CardImportOutcome Import(DbfKind kind, const QString& name, bool mazovia = true) {
        return ImportDbfFile(kind, File(name), mazovia ? DosCodePage::Mazovia : DosCodePage::Latin2);
    }
};

TEST_P(DbfImportTest, ReaderLeavesOutDeletedRecordsAndRecodesBothCodePages) {
    const auto fields = test::DbfFields({"NAZWA:C:20", "ILE:N:10:2", "DATA:D"});
    for (bool mazovia : {true, false}) {
        // The trailing {1} counts from 0 and marks the middle record as deleted, so "usunięty"
        // must not show up among the rows read.
        WriteDbf(File("t.dbf"), fields,
                 {{"Żółć", 1.5, "20090514"}, {"usunięty", 2, "20090515"}, {"Ąę", -3.25, "20091231"}},
                 mazovia, {1});
        ForeignTable t;
        QString error;
        ASSERT_TRUE(ReadDbfFile(File("t.dbf"), mazovia ? DosCodePage::Mazovia : DosCodePage::Latin2,
                                &t, &error))
            << S(error);
        ASSERT_EQ(t.rows.size(), 2);
        EXPECT_EQ(t.deleted, 1);
        // The column is asked for as "nazwa" here and as "NAZWA" in the next check: names are
        // found whatever their case.
        EXPECT_EQ(S(t.Value(0, "nazwa").toString()), "Żółć");
        EXPECT_EQ(S(t.Value(1, "NAZWA").toString()), "Ąę");
        EXPECT_DOUBLE_EQ(t.Value(1, "ILE").toDouble(), -3.25);
        EXPECT_EQ(S(t.Value(0, "DATA").toString()), "20090514");
        // The numbers are places in the file counted from 1, deleted records included. The second
        // row read is therefore record 3, and messages can point to the right record.
        EXPECT_EQ(t.numbers, QList<int>({1, 3}));
    }
    // The wrong code page gives other letters, never a failure.
    WriteDbf(File("t.dbf"), fields, {{"Ł", 1, "20090514"}}, true);
    ForeignTable t;
    QString error;
    // The file is written as Mazovia and read as Latin 2. The reader has no means of noticing
    // this, so the choice of code page rests with the caller.
    ASSERT_TRUE(ReadDbfFile(File("t.dbf"), DosCodePage::Latin2, &t, &error));
    EXPECT_NE(S(t.Value(0, "NAZWA").toString()), "Ł");
}

TEST_P(DbfImportTest, BrokenFilesAreRefusedWithTheirReason) {
    WriteDbf(File("ok.dbf"), test::DbfFields({"A:C:10"}), {{"x"}, {"y"}, {"z"}});
    QFile f(File("ok.dbf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The broken files are made from the bytes of a good one, so each has a single fault and the
    // reason reported must belong to it.
    const QByteArray whole = f.readAll();
    f.close();
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reason;
    };
    QByteArray wideField = whole;
    // A dBase header is 32 bytes long and the first field's description follows; byte 16 of that
    // description is the field's width. 200 is far more than the record of 11 bytes.
    wideField[32 + 16] = char(200);  // a field wider than its record
    // A record takes 11 bytes, the deletion flag and ten characters, so cutting 12 off the end
    // removes at least one whole record. The text case is repeated to 64 bytes, longer than the
    // 32-byte header, so it isn't refused merely for being short.
    const Case cases[] = {{"short.dbf", whole.left(whole.size() - 12), "niekompletny"},
                          {"empty.dbf", QByteArray(), "nie jest tabelą"},
                          {"text.dbf", QByteArray("NAZWA;KOD\r\nx;y\r\n").repeated(4), "nie jest tabelą"},
                          {"wide.dbf", wideField, "dłuższe"}};
    for (const Case& c : cases) {
        QFile out(File(c.name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.bytes);
        out.close();
        // The files go through the whole import, not just the reader, which lets the count at the
        // end show that nothing reached the clients.
        const CardImportOutcome r = Import(DbfKind::Clients, c.name);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.reason))) << c.name << " " << S(r.error);
    }
    const CardImportOutcome r = Import(DbfKind::Clients, "missing.dbf");
    EXPECT_TRUE(r.error.contains("Nie znaleziono")) << S(r.error);
    EXPECT_EQ(Count("klienci"), 0);
}

// Four clients for four ways to an alias: the name as it is, a name already taken, a name with
// Polish letters, and no name. The second half imports the same records again and expects the same
// aliases.
TEST_P(DbfImportTest, ClientsByTheirNumberWithAStableAlias) {
    const auto fields = test::DbfFields(ClientFields);
    WriteDbf(File("BANKADR.DBF"), fields,
             {Client("7", "Kowal Sp. z o.o.", "", "i Syn", 2.5),
              Client("8", "Kowal Sp. z o.o.", "Kowal Spółka Pełna"),
              Client("9", "Żółw", "Zolw"),
              Client("10", "", "Bez nazwy")});
    CardImportOutcome r = Import(DbfKind::Clients, "BANKADR.DBF");
    ASSERT_TRUE(r.ok) << S(r.Message());
    EXPECT_EQ(r.inserted, 4);
    // source row → the row written
    EXPECT_EQ(S(Value("klienci", "Alias", "IDz = '7'")), "Kowal Sp. z o.o.");
    // With NAZWA_CALA empty the full name is NAZWA and NAZWA_CD joined by a blank. Record 8 has a
    // NAZWA_CALA, and there it is used alone.
    EXPECT_EQ(S(Value("klienci", "Nazw", "IDz = '7'")), "Kowal Sp. z o.o. i Syn");
    EXPECT_EQ(S(Value("klienci", "ID", "IDz = '7'")), "7");
    // Record 7 took "Kowal Sp. z o.o." first, so record 8 gets the same name with its own number
    // added.
    EXPECT_EQ(S(Value("klienci", "Alias", "IDz = '8'")), "Kowal Sp. z o.o.8");
    EXPECT_EQ(S(Value("klienci", "Nazw", "IDz = '8'")), "Kowal Spółka Pełna");
    EXPECT_EQ(S(Value("klienci", "Alias", "IDz = '9'")), "w");  // Polish letters dropped
    // There is no name to make an alias from, so one is made up; the test knows just its first
    // letter and keeps the whole for the rerun.
    EXPECT_TRUE(Value("klienci", "Alias", "IDz = '10'").startsWith("A"));
    EXPECT_EQ(S(Value("klienci", "Mias", "IDz = '7'")), "Łódź");
    EXPECT_EQ(S(Value("klienci", "Bank", "IDz = '7'")), "PKOBP");  // the blanks of a field cut
    // The three remark fields are joined with nothing between them.
    EXPECT_EQ(S(Value("klienci", "notk", "IDz = '7'")), "u1u2u3");
    EXPECT_EQ(S(Value("klienci", "OsU", "IDz = '7'")), "Jan");
    EXPECT_EQ(S(Value("klienci", "GG", "IDz = '7'")), "gg");
    EXPECT_EQ(S(Value("klienci", "Rodz", "IDz = '7'")), "o");
    EXPECT_EQ(S(Value("klienci", "Akt", "IDz = '7'")), "T");
    EXPECT_DOUBLE_EQ(Number("klienci", "Rab", "IDz = '7'"), 2.5);

    // A rerun with a changed town: the same four rows, every alias as it was.
    WriteDbf(File("BANKADR.DBF"), fields,
             {Client("7", "Kowal Sp. z o.o.", "", "i Syn", 2.5),
              Client("8", "Kowal Sp. z o.o.", "Kowal Spółka Pełna"),
              Client("9", "Żółw", "Zolw"), Client("10", "", "Bez nazwy")});
    const QString alias10 = Value("klienci", "Alias", "IDz = '10'");
    // Two changes to tell apart after the rerun: the town comes from the file and must return to
    // "Łódź", while Wers belongs to the stored row and must stay 4.
    ExecSql("UPDATE " + Tab("klienci") + " SET Mias = 'X', Wers = 4 WHERE IDz = '8'");
    r = Import(DbfKind::Clients, "BANKADR.DBF");
    ASSERT_TRUE(r.ok) << S(r.Message());
    EXPECT_EQ(r.updated, 4);
    EXPECT_EQ(Count("klienci"), 4);
    EXPECT_EQ(S(Value("klienci", "Alias", "IDz = '7'")), "Kowal Sp. z o.o.");
    // The name of record 8 is still held by client 7, and its own alias is in the table as well.
    // It must get back the same alias, not a further variant.
    EXPECT_EQ(S(Value("klienci", "Alias", "IDz = '8'")), "Kowal Sp. z o.o.8");
    EXPECT_EQ(Value("klienci", "Alias", "IDz = '10'"), alias10);
    EXPECT_EQ(S(Value("klienci", "Mias", "IDz = '8'")), "Łódź");
    EXPECT_EQ(Number("klienci", "Wers", "IDz = '8'"), 4);
}

TEST_P(DbfImportTest, AFileWithoutAColumnOrWithAWrongRowWritesNothing) {
    QStringList fewer = ClientFields;
    // Takes out one column. The row is then cut to 22 values to match the 22 fields left.
    fewer.removeOne("UWAGI_CD2:C:40");
    WriteDbf(File("BANKADR.DBF"), test::DbfFields(fewer), {Client("1", "A", "A").mid(0, 22)});
    CardImportOutcome r = Import(DbfKind::Clients, "BANKADR.DBF");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.Message().contains("UWAGI_CD2")) << S(r.Message());
    // Two records of one client number: named, nothing written.
    WriteDbf(File("BANKADR.DBF"), test::DbfFields(ClientFields),
             {Client("1", "A", "A"), Client("2", "B", "B"), Client("1", "C", "C")});
    r = Import(DbfKind::Clients, "BANKADR.DBF");
    EXPECT_FALSE(r.ok);
    // The later of the two records is the one named. Records 1 and 2 are good by themselves, yet
    // the count below is 0.
    EXPECT_TRUE(r.Message().contains("Rekord 3")) << S(r.Message());
    EXPECT_EQ(Count("klienci"), 0);
}

TEST_P(DbfImportTest, GoodsKeepTheirStockOnARerun) {
    const auto fields = test::DbfFields(GoodsFields);
    WriteDbf(File("MAG.DBF"), fields, {Goods("A1", "Śruba", 5, 0), Goods("A2", "Nakrętka", 7, 5)});
    CardImportOutcome r = Import(DbfKind::Goods, "MAG.DBF");
    ASSERT_TRUE(r.ok) << S(r.Message());
    EXPECT_EQ(S(Value("towary", "Kod", "ID = 'A1'")), "A1");
    EXPECT_EQ(S(Value("towary", "Nazw", "ID = 'A1'")), "Śruba");
    EXPECT_EQ(S(Value("towary", "NVat", "ID = 'A1'")), "23%");
    EXPECT_EQ(S(Value("towary", "TU", "ID = 'A1'")), "T");
    EXPECT_EQ(S(Value("towary", "zID", "ID = 'A1'")), "A1");
    EXPECT_EQ(S(Value("towary", "Pkw", "ID = 'A1'")), "10.11");
    EXPECT_DOUBLE_EQ(Number("towary", "Vat", "ID = 'A1'"), 23);
    EXPECT_DOUBLE_EQ(Number("towary", "Cz", "ID = 'A1'"), 8);
    // The file has a net purchase price but no gross one, so this is worked out: 8 × 1.23 = 9.84.
    // CB1 in the next check is given in the file as 12.30.
    EXPECT_DOUBLE_EQ(Number("towary", "CzB", "ID = 'A1'"), 9.84);
    EXPECT_DOUBLE_EQ(Number("towary", "CB1", "ID = 'A1'"), 12.3);
    EXPECT_DOUBLE_EQ(Number("towary", "STAN", "ID = 'A1'"), 5);
    // For a new card the stock of the file becomes both the current stock and the opening one.
    EXPECT_DOUBLE_EQ(Number("towary", "BO", "ID = 'A1'"), 5);
    // A minimum of 0 in the file is stored as -1, while the 5 of A2 is kept. The file has no
    // maximum, and smax is -1 too.
    EXPECT_DOUBLE_EQ(Number("towary", "smin", "ID = 'A1'"), -1);
    EXPECT_DOUBLE_EQ(Number("towary", "smin", "ID = 'A2'"), 5);
    EXPECT_DOUBLE_EQ(Number("towary", "smax", "ID = 'A2'"), -1);
    const QString dw = Value("towary", "DW", "ID = 'A1'");
    // Eight characters, the length of a date such as the '20200101' set below.
    EXPECT_EQ(dw.size(), 8);
    // Sales since: stock 2. The file again, with its old stock and a new price.
    ExecSql("UPDATE " + Tab("towary") + " SET STAN = 2, DW = '20200101' WHERE ID = 'A1'");
    // The file still says 5 while the stored stock is now 2. The rerun must take the new name and
    // the price 20 and leave STAN and DW alone; writing the stock again would undo the sales made
    // in between.
    WriteDbf(File("MAG.DBF"), fields, {Goods("A1", "Śruba M5", 5, 0, 20), Goods("A2", "Nakrętka", 7, 5)});
    r = Import(DbfKind::Goods, "MAG.DBF");
    ASSERT_TRUE(r.ok) << S(r.Message());
    EXPECT_EQ(r.updated, 2);
    EXPECT_EQ(Count("towary"), 2);
    EXPECT_DOUBLE_EQ(Number("towary", "STAN", "ID = 'A1'"), 2);
    EXPECT_DOUBLE_EQ(Number("towary", "CN1", "ID = 'A1'"), 20);
    EXPECT_EQ(S(Value("towary", "Nazw", "ID = 'A1'")), "Śruba M5");
    EXPECT_EQ(S(Value("towary", "DW", "ID = 'A1'")), "20200101");
}

TEST_P(DbfImportTest, ServicesGetCodesOfTheirOwnAndNeverTakeOverGoods) {
    // Goods with the code "1" and the same name as one of the services. Matching services by name
    // without regard to TU would turn these goods into a service.
    WriteDbf(File("MAG.DBF"), test::DbfFields(GoodsFields), {Goods("1", "Montaż", 4, 0)});
    ASSERT_TRUE(Import(DbfKind::Goods, "MAG.DBF").ok);
    // The services file has no item number and no stock fields, so there is no code in it to use
    // as a key.
    QStringList fields = GoodsFields;
    fields.removeOne("IND:C:10");
    fields.removeOne("ZAPAS:N:12:3");
    fields.removeOne("ZAPAS_MIN:N:12:3");
    auto service = [](const QString& name, double price) {
        QVariantList v = Goods("", name, 0, 0, price);
        // The highest index goes first, because removing a value moves those after it: taking out
        // 0 first would put the stock at 11 and the minimum at 12.
        v.removeAt(13);
        v.removeAt(12);
        v.removeAt(0);
        return v;
    };
    WriteDbf(File("USL.DBF"), test::DbfFields(fields),
             {service("Montaż", 50), service("Przegląd", 60), service("Dojazd", 70)});
    CardImportOutcome r = Import(DbfKind::Services, "USL.DBF");
    ASSERT_TRUE(r.ok) << S(r.Message());
    EXPECT_EQ(r.inserted, 3);
    // The goods "Montaż" is still goods with its stock; the three services have codes 2, 3, 4.
    EXPECT_EQ(S(Value("towary", "TU", "ID = '1'")), "T");
    EXPECT_DOUBLE_EQ(Number("towary", "STAN", "ID = '1'"), 4);
    EXPECT_EQ(Count("towary", "TU = 'U'"), 3);
    EXPECT_EQ(S(Value("towary", "Kod", "TU = 'U' AND Nazw = ?", {QString::fromUtf8("Montaż")})), "2");
    EXPECT_EQ(S(Value("towary", "Kod", "TU = 'U' AND Nazw = ?", {QString::fromUtf8("Przegląd")})), "3");
    EXPECT_EQ(S(Value("towary", "Kod", "TU = 'U' AND Nazw = 'Dojazd'")), "4");
    EXPECT_TRUE(Value("towary", "ID", "TU = 'U' AND Nazw = 'Dojazd'").startsWith("IMPU."));
    // A service has no minimum and gets 0, unlike goods, where a minimum of 0 becomes -1.
    EXPECT_DOUBLE_EQ(Number("towary", "smin", "TU = 'U' AND Nazw = 'Dojazd'"), 0);
    // A rerun updates the services by their names and keeps their codes.
    WriteDbf(File("USL.DBF"), test::DbfFields(fields),
             {service("Dojazd", 80), service("Montaż", 50), service("Przegląd", 60)});
    // The order of the records has changed, with "Dojazd" moved from last to first. It keeps code
    // 4 and takes the new price 80, so the match is by name and not by place in the file.
    r = Import(DbfKind::Services, "USL.DBF");
    ASSERT_TRUE(r.ok) << S(r.Message());
    EXPECT_EQ(r.updated, 3);
    // One goods card and three services, the same as before the rerun.
    EXPECT_EQ(Count("towary"), 4);
    EXPECT_EQ(S(Value("towary", "Kod", "TU = 'U' AND Nazw = 'Dojazd'")), "4");
    EXPECT_DOUBLE_EQ(Number("towary", "CN1", "TU = 'U' AND Nazw = 'Dojazd'"), 80);
}

// CBRUTTO says whether the document's prices are gross. "T" is written as NB "B" and "F" as NB
// "N".
const QStringList InvoiceFields = {"NR_FAKT:C:20", "ID:C:10",      "DATA_W:D",      "DATA_S:D",
                                   "TERM_PL:D",    "NIP:C:13",     "NAZWA_CALA:C:60", "FORMA_PL:C:20",
                                   "UWAGI1:C:40",  "CBRUTTO:L",    "WARTOSC_1:N:12:2", "VAT_1:N:12:2",
                                   "WART_Z_VAT:N:12:2", "ZAPLACONO:N:12:2"};

// CENA is net or gross depending on CBRUTTO, and CENA_ZAK is the purchase price. NR_FAKT is what
// ties a line to its invoice.
const QStringList LineFields = {"IND:C:10", "NR_FAKT:C:20", "DATA_W:D", "NAZWA:C:40", "JM:C:5",
                                "PV:N:3:0", "CBRUTTO:L",    "SWW:C:10", "SYMBOL:C:10", "ILOSC:N:12:3",
                                "CENA:N:12:2", "CENA_ZAK:N:12:2"};

// The lines go in first, then the headers, then the lines again. This shows that either order of
// the files ends in the same linked rows, provided the lines are imported once more after the
// headers. Rows of the firm's own with the number 1/2009 lie beside them throughout.
TEST_P(DbfImportTest, InvoicesAndTheirLinesWithEveryLineOfADocument) {
    WriteDbf(File("BANKADR.DBF"), test::DbfFields(ClientFields), {Client("7", "Kowal", "Kowal SA")});
    ASSERT_TRUE(Import(DbfKind::Clients, "BANKADR.DBF").ok);
    // A document of the firm's own with the same number is not touched.
    ASSERT_EQ(InsertRow("faktury", {{"ID", "OWN"}, {"Rej", "PAR"}, {"Typ", "PAR"}, {"NrR", "1/2009"},
                                    {"Anul", "N"}}), 1);
    ASSERT_EQ(InsertRow("spec", {{"ID", "OWNL"}, {"Typ", "VAT"}, {"PR", "R"}, {"NrR", "1/2009"},
                                 {"Kod", "A1"}, {"il", 9}, {"Anul", "N"}}), 1);
    // A line read before its header has no header.
    WriteDbf(File("FAKTV09.DBF"), test::DbfFields(LineFields),
             {{"A1", "1/2009", "20090514", "Śruba", "szt", 23, "F", "", "S", 2, 10, 7},
              {"A1", "1/2009", "20090514", "Śruba", "szt", 23, "F", "", "S", 3, 10, 7},
              {"A2", "2/2009", "20090515", "Nakrętka", "kg", 23, "T", "", "S", 1.5, 12.30, 6}});
    CardImportOutcome r = Import(DbfKind::SalesLines, "FAKTV09.DBF");
    ASSERT_TRUE(r.ok) << S(r.Message());
    // Two lines have the same goods, document, price and date and differ in quantity alone. They
    // must stay two rows, so goods and document number together aren't enough for a key.
    EXPECT_EQ(Count("spec", "ID LIKE 'IM.%'"), 3);
    EXPECT_EQ(S(Value("spec", "IDf", "ID LIKE 'IM.%' AND NrR = '2/2009'")), "");

    WriteDbf(File("FIND09.DBF"), test::DbfFields(InvoiceFields),
             {{"1/2009", "7", "20090514", "20090513", "20090528", "526", "Kowal SA", "gotówka",
               "uw", "F", 100, 23, 123, 123},
              {"2/2009", "99", "20090515", "20090515", "20090515", "", "Obcy", "przelew", "", "T",
               10, 2.3, 12.3, 0}});
    r = Import(DbfKind::Invoices, "FIND09.DBF");
    ASSERT_TRUE(r.ok) << S(r.Message());
    EXPECT_EQ(r.inserted, 2);
    // The number alone would also find the firm's own document, which is in the register PAR.
    const QString one = "NrR = '1/2009' AND Rej = 'FV'";
    EXPECT_EQ(S(Value("faktury", "Typ", one)), "VAT");
    // "1/2009" is taken apart: the number before the slash is 1, and the year is checked as 2009.
    // The month "05" agrees with the issue date 20090514.
    EXPECT_EQ(Number("faktury", "Nr", one), 1);
    EXPECT_EQ(S(Value("faktury", "Rok", one)), "2009");
    EXPECT_EQ(S(Value("faktury", "Mc", one)), "05");
    EXPECT_EQ(S(Value("faktury", "DWy", one)), "20090514");
    EXPECT_EQ(S(Value("faktury", "DSp", one)), "20090513");
    EXPECT_EQ(S(Value("faktury", "Tpl", one)), "20090528");
    EXPECT_EQ(S(Value("faktury", "NB", one)), "N");
    EXPECT_EQ(S(Value("faktury", "NB", "NrR = '2/2009'")), "B");
    EXPECT_EQ(S(Value("faktury", "Alias", one)), "Kowal");
    // The town isn't in the invoice file; it comes from the card of client 7 imported at the
    // start. Client 99 of the other invoice has no card, so its alias stays empty while the
    // invoice is still accepted.
    EXPECT_EQ(S(Value("faktury", "Mias", one)), "Łódź");
    EXPECT_EQ(S(Value("faktury", "Alias", "NrR = '2/2009'")), "");
    EXPECT_EQ(S(Value("faktury", "IDk", one)), "7");
    EXPECT_EQ(S(Value("faktury", "WSK", one)), "NNNNNNNNNN");
    EXPECT_DOUBLE_EQ(Number("faktury", "N2", one), 100);
    EXPECT_DOUBLE_EQ(Number("faktury", "V2", one), 23);
    EXPECT_DOUBLE_EQ(Number("faktury", "Wart", one), 123);
    EXPECT_TRUE(Value("faktury", "ID", one).startsWith("IM."));
    EXPECT_EQ(S(Value("faktury", "Rej", "ID = 'OWN'")), "PAR");

    // The lines again, now with their headers: the same three rows, linked.
    r = Import(DbfKind::SalesLines, "FAKTV09.DBF");
    ASSERT_TRUE(r.ok) << S(r.Message());
    // No new rows: the three lines are found again and now get their header's ID, two of them for
    // 1/2009.
    EXPECT_EQ(r.updated, 3);
    EXPECT_EQ(Count("spec", "ID LIKE 'IM.%'"), 3);
    const QString header = Value("faktury", "ID", one);
    EXPECT_EQ(Count("spec", "IDf = ?"), 0);
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("spec") + " WHERE IDf = ?", {header}).toInt(), 2);
    // Both lines of the same goods in one document, each with its quantity.
    EXPECT_DOUBLE_EQ(QueryValue("SELECT SUM(il) FROM " + Tab("spec") + " WHERE IDf = ?", {header}).toDouble(), 5);
    // The prefix of the ID leaves out the firm's own line, which has the same number.
    const QString l1 = "NrR = '1/2009' AND Poz = 1 AND ID LIKE 'IM.%'";
    EXPECT_EQ(S(Value("spec", "Alias", l1)), "Kowal");
    EXPECT_DOUBLE_EQ(Number("spec", "CN", l1), 10);
    // A net document: CENA 10 is the net price, the gross one is 10 × 1.23 = 12.30, and Cena
    // repeats the price of the file.
    EXPECT_DOUBLE_EQ(Number("spec", "CB", l1), 12.3);
    EXPECT_DOUBLE_EQ(Number("spec", "Cena", l1), 10);
    EXPECT_DOUBLE_EQ(Number("spec", "Cz", l1), 7);
    EXPECT_EQ(S(Value("spec", "NB", l1)), "N");
    EXPECT_EQ(S(Value("spec", "NVat", l1)), "23%");
    EXPECT_EQ(S(Value("spec", "Data", l1)), "20090514");
    EXPECT_EQ(S(Value("spec", "KA", l1)), "3");
    const QString l3 = "NrR = '2/2009' AND ID LIKE 'IM.%'";
    EXPECT_EQ(S(Value("spec", "NB", l3)), "B");
    // A gross document: CENA 12.30 is the gross price, the net one is 12.30 / 1.23 = 10, and Cena
    // is again the price as the file gives it.
    EXPECT_DOUBLE_EQ(Number("spec", "CB", l3), 12.3);
    EXPECT_DOUBLE_EQ(Number("spec", "CN", l3), 10);
    EXPECT_DOUBLE_EQ(Number("spec", "Cena", l3), 12.3);
    EXPECT_DOUBLE_EQ(Number("spec", "il", l3), 1.5);
    // The firm's own line with that number and code is as it was.
    EXPECT_DOUBLE_EQ(Number("spec", "il", "ID = 'OWNL'"), 9);
    // The units in their dictionary once.
    EXPECT_EQ(Count("defs", "Pole = 'JM' AND Nazw = 'kg'"), 1);
    // The invoices again: still two.
    ASSERT_TRUE(Import(DbfKind::Invoices, "FIND09.DBF").ok);
    // The firm's own document in PAR stays out of the count by its register.
    EXPECT_EQ(Count("faktury", "Rej = 'FV'"), 2);
}

// Unlike the test before, the firm's own invoice is in the very register the import writes to, so
// the numbers really collide. The import must skip that invoice, say so, and still write the other
// one.
TEST_P(DbfImportTest, TheFirmsOwnInvoiceOfTheSameNumberIsNeverTakenOver) {
    ASSERT_EQ(InsertRow("faktury", {{"ID", "OWN"}, {"Rej", "FV"}, {"Typ", "VAT"}, {"Nr", 3},
                                    {"NrR", "3/2009"}, {"Nazw", "Nasz klient"}, {"N2", 50},
                                    {"V2", 11.5}, {"Wart", 61.5}, {"Anul", "N"}}), 1);
    ASSERT_EQ(InsertRow("spec", {{"ID", "OWNL"}, {"IDf", "OWN"}, {"Typ", "VAT"}, {"PR", "R"},
                                 {"NrR", "3/2009"}, {"Kod", "B1"}, {"il", 5}, {"CN", 10},
                                 {"Anul", "N"}}), 1);
    WriteDbf(File("FIND09.DBF"), test::DbfFields(InvoiceFields),
             {{"3/2009", "7", "20090514", "20090514", "20090528", "", "Obcy SA", "gotówka", "",
               "F", 100, 23, 123, 0},
              {"4/2009", "7", "20090515", "20090515", "20090529", "", "Obcy SA", "gotówka", "",
               "F", 10, 2.3, 12.3, 0}});
    WriteDbf(File("FAKTV09.DBF"), test::DbfFields(LineFields),
             {{"A1", "3/2009", "20090514", "Śruba", "szt", 23, "F", "", "S", 10, 10, 7},
              {"A2", "4/2009", "20090515", "Nakrętka", "szt", 23, "F", "", "S", 1, 10, 6}});
    // The second run matters as much as the first: by then 4/2009 is in the table and gets
    // updated, while 3/2009 must be recognised again as the firm's own.
    for (int run = 0; run < 2; ++run) {
        const CardImportOutcome r = Import(DbfKind::Invoices, "FIND09.DBF");
        ASSERT_TRUE(r.ok) << S(r.Message());
        EXPECT_EQ(r.Written(), 1) << run;
        ASSERT_EQ(r.skipped.size(), 1) << run;
        EXPECT_TRUE(r.skipped[0].contains("3/2009")) << S(r.skipped[0]);
        EXPECT_TRUE(r.Message().contains("3/2009")) << S(r.Message());
        // Lines of the skipped invoice don't make the import fail.
        ASSERT_TRUE(Import(DbfKind::SalesLines, "FAKTV09.DBF").ok) << run;
    }
    // The firm's own invoice keeps its buyer, sums and only line.
    EXPECT_EQ(S(Value("faktury", "Nazw", "ID = 'OWN'")), "Nasz klient");
    EXPECT_DOUBLE_EQ(Number("faktury", "Wart", "ID = 'OWN'"), 61.5);
    // Still the one line OWNL: the file's line for 3/2009 must not be attached to the firm's
    // invoice, where it would no longer agree with the sums.
    EXPECT_EQ(Count("spec", "IDf = 'OWN'"), 1);
    EXPECT_EQ(Count("faktury", "NrR = '3/2009'"), 1);
    // The other document came in once, with its line.
    EXPECT_EQ(Count("faktury", "NrR = '4/2009' AND ID LIKE 'IM.%'"), 1);
    // The ID is made by the import, so the test has to look it up before counting the lines
    // attached to it.
    const QString four = Value("faktury", "ID", "NrR = '4/2009'");
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("spec") + " WHERE IDf = ?", {four}).toInt(), 1);
    // Both lines of the file are stored, including that of 3/2009, and two runs haven't doubled
    // them.
    EXPECT_EQ(Count("spec", "ID LIKE 'IM.%'"), 2);
}

const QStringList PurchaseFields = {"NR_DOK:C:20", "SYM:C:4",   "DATA_W:D",   "DATA_O:D",
                                    "ID:C:10",     "NIP:C:13",  "NR_FAKT:C:20", "UWAGI:C:40",
                                    "WARTOSC:N:12:2", "VAT:N:12:2", "WART_BR:N:12:2",
                                    "ZAPLACONO:N:12:2"};
// There is no separate purchase price here as there is in the sales lines; CENA serves as both the
// price and Cz.
const QStringList PurchaseLineFields = {"IND:C:10", "NR_DOK:C:20", "DATA_O:D",  "NAZWA:C:40",
                                        "JM:C:5",   "PV:N:3:0",    "SWW:C:10",  "SYMBOL:C:10",
                                        "ILOSC:N:12:3", "CENA:N:12:2"};

TEST_P(DbfImportTest, PurchasesByTheirNumberAndTheirLines) {
    WriteDbf(File("BANKADR.DBF"), test::DbfFields(ClientFields), {Client("7", "Kowal", "Kowal SA")});
    ASSERT_TRUE(Import(DbfKind::Clients, "BANKADR.DBF").ok);
    WriteDbf(File("ZAKIN09.DBF"), test::DbfFields(PurchaseFields),
             {{"09-05-0012", "10", "20090514", "20090516", "7", "526", "FV 5/09", "u", 100, 23, 123, 0},
              {"ZK/1", "11", "20090601", "20090602", "5", "", "FV 9", "", 10, 0.8, 10.8, 10.8},
              {"09-06-0013", "11", "20090602", "20090602", "5", "", "FV 10", "", 10, 0.8, 10.8, 10.8}});
    CardImportOutcome r = Import(DbfKind::Purchases, "ZAKIN09.DBF");
    ASSERT_TRUE(r.ok) << S(r.Message());
    const QString a = "ID = '09-05-0012'";
    // With the symbol "10" a number with dashes is read in parts: "09-05-0012" gives the year
    // "09", the month "05" and the number 12. The year keeps its two digits.
    EXPECT_EQ(Number("zakupy", "Nr", a), 12);
    EXPECT_EQ(S(Value("zakupy", "Rok", a)), "09");
    EXPECT_EQ(S(Value("zakupy", "Mc", a)), "05");
    EXPECT_EQ(S(Value("zakupy", "Rej", a)), "ZAT");
    // Dwy is taken from DATA_O, the 16th, and Dfa from DATA_W, the 14th. The term Tpl equals
    // DATA_W as well.
    EXPECT_EQ(S(Value("zakupy", "Dwy", a)), "20090516");
    EXPECT_EQ(S(Value("zakupy", "Dfa", a)), "20090514");
    EXPECT_EQ(S(Value("zakupy", "Tpl", a)), "20090514");
    EXPECT_EQ(S(Value("zakupy", "Fak", a)), "FV 5/09");
    EXPECT_EQ(S(Value("zakupy", "Alias", a)), "Kowal");
    EXPECT_EQ(S(Value("zakupy", "NrR", a)), "09-05-0012");
    const QString b = "ID = 'ZK/1'";
    EXPECT_EQ(Number("zakupy", "Nr", b), 1);
    // No dashes in "ZK/1", so year and month come from a date and the year has four digits. Both
    // dates of the record lie in June 2009, so the check doesn't show which of them is used.
    EXPECT_EQ(S(Value("zakupy", "Rok", b)), "2009");
    EXPECT_EQ(S(Value("zakupy", "Mc", b)), "06");
    // Dashes without the symbol "10": numbered by the date as well.
    EXPECT_EQ(Number("zakupy", "Nr", "ID = '09-06-0013'"), 1);
    EXPECT_EQ(S(Value("zakupy", "Rok", "ID = '09-06-0013'")), "2009");

    // A purchase of the firm's own under the same number: the lines never join it.
    ASSERT_EQ(InsertRow("zakupy", {{"ID", "00OWN"}, {"Rej", "ZAT"}, {"Typ", "ZAT"}, {"Nr", 12},
                                   {"NrR", "09-05-0012"}, {"Alias", "Nasz"}, {"Anul", "N"}}), 1);
    WriteDbf(File("ZAK09.DBF"), test::DbfFields(PurchaseLineFields),
             {{"A1", "09-05-0012", "20090516", "Śruba", "szt", 23, "", "S", 4, 10},
              {"A1", "09-05-0012", "20090516", "Śruba", "szt", 23, "", "S", 1, 10},
              {"A2", "ZK/7", "20090516", "Nakrętka", "szt", 23, "", "S", 1, 10}});
    // For ZK/7 no purchase was imported, and this one of the firm's own is the sole row with that
    // number. The line must stay without a header sooner than join it.
    ASSERT_EQ(InsertRow("zakupy", {{"ID", "OWN7"}, {"Rej", "ZAT"}, {"Typ", "ZAT"}, {"Nr", 7},
                                   {"NrR", "ZK/7"}, {"Alias", "Nasz"}, {"Anul", "N"}}), 1);
    r = Import(DbfKind::PurchaseLines, "ZAK09.DBF");
    ASSERT_TRUE(r.ok) << S(r.Message());
    ASSERT_TRUE(Import(DbfKind::PurchaseLines, "ZAK09.DBF").ok);
    // Three lines after two imports, the two equal A1 lines still apart.
    EXPECT_EQ(Count("spec", "Typ = 'ZAT'"), 3);
    EXPECT_EQ(Count("spec", "IDf = '00OWN' OR IDf = 'OWN7'"), 0);
    EXPECT_EQ(Count("spec", "IDf = '09-05-0012'"), 2);
    const QString l = "Typ = 'ZAT' AND Poz = 1 AND NrR = '09-05-0012'";
    EXPECT_EQ(S(Value("spec", "PR", l)), "P");
    EXPECT_EQ(S(Value("spec", "IDf", l)), "09-05-0012");
    EXPECT_DOUBLE_EQ(Number("spec", "CN", l), 10);
    EXPECT_DOUBLE_EQ(Number("spec", "CB", l), 12.3);
    EXPECT_DOUBLE_EQ(Number("spec", "Cz", l), 10);
    EXPECT_EQ(S(Value("spec", "NB", l)), "N");
    EXPECT_EQ(Count("defs", "Pole = 'JM'"), 0);  // the purchase lines enter no unit
}

TEST_P(DbfImportTest, AStoppedOrBrokenImportWritesNothing) {
    QList<QVariantList> rows;
    // 450 records give the import enough work to report progress at least three times.
    for (int i = 0; i < 450; ++i) rows << Client(QString::number(i + 1), "K" + QString::number(i), "");
    WriteDbf(File("BANKADR.DBF"), test::DbfFields(ClientFields), rows);
    int calls = 0;
    // The progress function says yes twice and no on the third call, so the stop comes with the
    // work under way.
    CardImportOutcome r = ImportDbfFile(DbfKind::Clients, File("BANKADR.DBF"), DosCodePage::Mazovia,
                                        [&](int) { return ++calls < 3; });
    EXPECT_TRUE(r.cancelled);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(Count("klienci"), 0);

    // Both clients are named "A", so the run being broken also has to settle the second alias. The
    // table is still empty here, so these are new rows.
    WriteDbf(File("BANKADR.DBF"), test::DbfFields(ClientFields),
             {Client("1", "A", "A"), Client("2", "A", "B")});
    WriteDbf(File("MAG.DBF"), test::DbfFields(GoodsFields), {Goods("G1", "X", 1, 0)});
    // Imported once before the faults begin, so the goods part breaks updates of an existing card
    // where the clients part breaks inserts.
    ASSERT_TRUE(Import(DbfKind::Goods, "MAG.DBF").ok);
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const CardImportOutcome o = Import(DbfKind::Clients, "BANKADR.DBF");
            return test::SaveOutcome{o.ok, o.Message()};
        },
        {"klienci"});
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const CardImportOutcome o = Import(DbfKind::Goods, "MAG.DBF");
            return test::SaveOutcome{o.ok, o.Message()};
        },
        {"towary"});
}

// All forms lead to yyyyMMdd: year first with dashes, no separators, and day first with dots. An
// empty date stays empty.
TEST(DbfDateText, EveryFormTheFilesUse) {
    EXPECT_EQ(S(DbfDateText("2009-05-14")), "20090514");
    EXPECT_EQ(S(DbfDateText("20090514")), "20090514");
    EXPECT_EQ(S(DbfDateText("14.05.2009")), "20090514");
    EXPECT_EQ(S(DbfDateText("")), "");
}

// The reads of the firm's cards broken off at every step of their rows: the import fails with the
// engine's text and writes nothing, where it took the cards it did not read for new ones.
TEST_P(DbfImportTest, AReadOfTheCardsBrokenOffPartwayWritesNothing) {
    if (DM1->Dialect() != SqlDialect::SQLite) GTEST_SKIP() << "SQLite's progress handler breaks the read";
    WriteDbf(File("BANKADR.DBF"), test::DbfFields(ClientFields),
             {Client("7", "Kowal", ""), Client("8", "Nowak", ""), Client("9", "Żółw", "")});
    WriteDbf(File("MAG.DBF"), test::DbfFields(GoodsFields),
             {Goods("A1", "Śruba", 5, 0), Goods("A2", "Nakrętka", 7, 5), Goods("A3", "Podkładka", 1, 0)});
    struct Case {
        DbfKind kind;
        const char* file;
        QString read;
        const char* table;
    };
    // The statement to break is given by its text. If the import reads other columns of the cards,
    // the text here has to change with it.
    for (const Case& c : {Case{DbfKind::Clients, "BANKADR.DBF", "SELECT ID, IDz, Alias FROM " + Tab("klienci"), "klienci"},
                          Case{DbfKind::Goods, "MAG.DBF", "SELECT ID, Kod, Nazw, TU, Mag FROM " + Tab("towary"), "towary"}}) {
        // The cards are stored first. Without them a read broken off early would miss nothing, and
        // the rerun couldn't take a known card for a new one.
        ASSERT_TRUE(Import(c.kind, c.file).ok);
        test::ExpectABrokenReadFails(
            c.read,
            [&] {
                const CardImportOutcome o = Import(c.kind, c.file);
                return test::SaveOutcome{o.ok, o.Message()};
            },
            {c.table, "defs"});
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, DbfImportTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
