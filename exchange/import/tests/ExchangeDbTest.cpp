// The invoice exchange on every engine: an invoice written with its lines, payer and goods in the
// file's order, the export mark, a round trip into empty tables, the two readings' rules (append
// and overwrite, the note's slash, KA, case of tab), and hostile or cancelled files that write
// nothing, with the import and the export broken at every statement.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/tests/KontrolTest.h"
#include "exchange/import/ExchangeRecords.h"
#include "exchange/import/tests/BrokenRead.h"

namespace trovela {
namespace {

using test::S;

// The tests empty and snapshot these four tables. SetUp spells out the same names in its own call,
// so a table added here has to be added there too, or the DELETE loops would name a table that
// SetUp did not ask for.
const QStringList ExchangeTables = {"Fakt", "Faktspec", "kontrah", "towar"};

// The fixture gives a test the four tables on the engine under test, helpers that insert rows with
// known values, and a temporary folder for the exchange files. A typical test seeds rows, exports
// them to a file through Path, empties the tables and imports the file again, so what the tables
// hold afterwards can have come only from the file.
class ExchangeDbTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A fatal assertion or a skip inside the base SetUp ends that function but not this one,
        // so both are asked about before tables are created on an engine that may not be there.
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"Fakt", "Faktspec", "kontrah", "towar"});
    }
    QString Path(const QString& name) { return dir_.filePath(name); }
    // Inserts one invoice header whose values are picked to show in the file: Wart 1234.5 must
    // come out as 1234.50, and WWart 1.23456789 must keep its eight decimals. Akt starts as "N" so
    // that the export mark "T" is a visible change. The default note has two slashes, which lets a
    // test tell "first slash replaced" from "slashes replaced". The assertion ends this helper
    // only; the calling test runs on after a failure.
    static void Invoice(const QString& id, const QString& payer, const QString& notat = "a/b/c") {
        ASSERT_EQ(InsertRow("Fakt", {{"IDf", id},      {"IDplat", payer}, {"IDodb", "K.ODB"},
                                     {"NrR", "FV/" + id}, {"Rej", "FV"},   {"Nr", 7},
                                     {"Rok", "2026"},  {"Mc", "12"},      {"DWys", "20261214"},
                                     {"N1", 100.0},    {"V1", 23.0},      {"Wart", 1234.5},
                                     {"Zap", 0.0},     {"Notat", notat},  {"Wsk", "W"},
                                     {"WWart", 1.23456789}, {"Kurs", 4.3215}, {"Anul", "N"},
                                     {"Akt", "N"},     {"Wers", 3}}),
                  1)
            << S(LastExecError);
    }
    // Inserts one line of an invoice. An empty goods ID makes a line that names no goods, and anul
    // "T" makes a cancelled one that the export leaves out. KA is stored as "1", which differs
    // from the "3" the import window fills in, so the two can be told apart after a round trip.
    // NrR is not set here, so the record's NrR attribute is empty in the file.
    static void Line(const QString& id, const QString& invoice, int poz, const QString& goods,
                     const QString& anul = "N", double qty = 2) {
        ASSERT_EQ(InsertRow("Faktspec", {{"ID", id},      {"IDf", invoice}, {"Poz", poz},
                                         {"IDt", goods},  {"Kod", "K" + goods}, {"Nazw", "Śruba M6"},
                                         {"il", qty},     {"Cn", 10.0},     {"Cb", 12.3},
                                         {"Vat", 23},     {"NVat", "23%"},  {"KA", "1"},
                                         {"Anul", anul},  {"Akt", "N"},     {"Wers", 1}}),
                  1)
            << S(LastExecError);
    }
    static void Client(const QString& id, const QString& name) {
        ASSERT_EQ(InsertRow("kontrah", {{"ID", id}, {"Aliask", "KOWAL"}, {"Nazw", name},
                                        {"NIP", "123-456-32-18"}, {"LimitK", 500.0}, {"Dni", 14},
                                        {"Anul", "N"}, {"Akt", "N"}, {"Wers", 1}}),
                  1)
            << S(LastExecError);
    }
    // The price goes to CN1. The overwrite test changes it to 99 and looks for the default 10 to
    // tell whether an import wrote the goods again.
    static void Goods(const QString& id, double price = 10) {
        ASSERT_EQ(InsertRow("towar", {{"ID", id}, {"Kod", "K" + id}, {"Nazw", "Towar " + id},
                                      {"JM", "szt"}, {"Vat", 23}, {"NVat", "23%"}, {"CN1", price},
                                      {"Anul", "N"}, {"Akt", "N"}, {"Wers", 1}}),
                  1)
            << S(LastExecError);
    }
    // Reads one column of one row as text. The table and column names are joined into the
    // statement, while the ID is bound as a parameter. A null and an empty string both come back
    // as "", so a check against "" does not tell them apart.
    static QString Col(const char* table, const char* column, const char* key, const QString& id) {
        return QueryValue(QString("SELECT ") + column + " FROM " + Tab(table) + " WHERE " + key +
                              " = ?",
                          {id})
            .toString();
    }
    // Lists a file's records as "TAB:ID" in file order, going through the real reader, so a call
    // also checks that the file parses. A reading error is reported without stopping, and the
    // records collected up to then are still returned.
    static QStringList Tabs(const QString& path) {
        QStringList out;
        QString error;
        EXPECT_TRUE(ReadExchangeFile(
            path, [&](const ExchangeFileRecord& r) { out << r.tab + ":" + r.attributes.value("ID"); return true; },
            &error))
            << S(error);
        return out;
    }
    // One invoice whose four lines cover the cases of the export. S.1 and S.3 share goods T.1, so
    // that record is written twice; S.2 is cancelled, and as it is the only line naming T.2, those
    // goods must stay out of the file; S.4 names no goods at all. The payer's apostrophe tests the
    // change to a backquote.
    void Seed() {
        Client("K.1", "O'Neil i syn");
        Goods("T.1");
        Goods("T.2");
        Invoice("F.1", "K.1");
        Line("S.1", "F.1", 1, "T.1");
        Line("S.2", "F.1", 2, "T.2", "T");
        Line("S.3", "F.1", 3, "T.1");
        Line("S.4", "F.1", 4, "");
    }
    QTemporaryDir dir_;
};

TEST_P(ExchangeDbTest, AnInvoiceIsWrittenWithItsLinesPayerAndGoodsAndMarkedExported) {
    Seed();
    // F.2 has no lines and its payer has no row in kontrah, so it should add a single FAKT record
    // and nothing more.
    Invoice("F.2", "K.NONE");
    // Starts at -1, a value no count can have, so an export that forgets to set it fails the check
    // below.
    int missing = -1;
    QString error;
    // F.2 stands before F.1 to show that the list sets the order rather than the ID. F.X is in no
    // table: it is counted as missing, yet the export still succeeds with the other two.
    ASSERT_TRUE(ExportInvoices(Path("f.xml"), {"F.2", "F.1", "F.X"}, &error, &missing)) << S(error);
    EXPECT_EQ(missing, 1);
    // Invoices in the order given, each followed by its live lines, its payer and one goods
    // record per line that names goods; a payer not in kontrah gets no record.
    EXPECT_EQ(S(Tabs(Path("f.xml")).join(" ")),
              "FAKT:F.2 FAKT:F.1 FAKTSPEC:S.1 FAKTSPEC:S.3 FAKTSPEC:S.4 KONTRAH:K.1 TOWAR:T.1 "
              "TOWAR:T.1");
    // Exporting changes the database as well as writing the file: Akt was seeded as "N".
    EXPECT_EQ(S(Col("Fakt", "Akt", "IDf", "F.1")), "T");
    QFile f(Path("f.xml"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Quantities take a comma and three decimals, amounts a point and two, so the quantity 2 reads
    // 2,000 and is not two thousand.
    EXPECT_TRUE(bytes.contains("<IL>2,000</IL>"));
    EXPECT_TRUE(bytes.contains("<WART>1234.50</WART>"));
    EXPECT_TRUE(bytes.contains("<NAZW>O`Neil i syn</NAZW>"));
    // WSK is written twice, on both sides of the empty NB. Code that held the elements by name
    // would lose one of the two.
    EXPECT_TRUE(bytes.contains("<WSK>W</WSK><NB/><WSK>W</WSK><WWART>1.23456789</WWART>"));
    EXPECT_TRUE(bytes.contains("<ZAPIS tab=\"FAKTSPEC\" ID=\"S.1\" NrR=\"\" Poz=\"1\">"));
    // An invoice that is not there gives a file with the document element only.
    ASSERT_TRUE(ExportInvoices(Path("none.xml"), {"F.X"}, &error, &missing)) << S(error);
    // With no record to list, Tabs still reads the file to its end, so this also shows that a
    // document without records counts as well formed.
    EXPECT_TRUE(Tabs(Path("none.xml")).isEmpty());
}

// The round trip runs in append mode. The first import must restore the live rows, and the second
// must find them there and leave the tables exactly as they were.
TEST_P(ExchangeDbTest, AFileReadIntoEmptyTablesGivesTheRowsBackAndASecondReadChangesNothing) {
    Seed();
    QString error;
    ASSERT_TRUE(ExportInvoices(Path("f.xml"), {"F.1"}, &error)) << S(error);
    const QStringList before = test::TableSnapshot({"Faktspec", "kontrah", "towar"});
    // The 1 stands for a statement that succeeded, not for a row count: Faktspec holds four rows
    // at this point and towar two.
    for (const QString& t : ExchangeTables) ASSERT_EQ(ExecSql("DELETE FROM " + Tab(t)), 1);
    ExchangeImportOutcome r = ImportExchangeFile(Path("f.xml"), ExchangeImportWay::SalesList, false);
    ASSERT_TRUE(r.ok) << S(r.error);
    EXPECT_EQ(r.inserted, 6);  // the invoice, three lines, the payer and the goods once
    EXPECT_EQ(r.unchanged, 1);  // the second record of the same goods finds the first
    EXPECT_TRUE(r.rowErrors.isEmpty()) << S(r.rowErrors.join("\n"));
    // SalesList keeps the note as written. The import window would turn the same text into "a|b/c"
    // on a new invoice.
    EXPECT_EQ(S(Col("Fakt", "Notat", "IDf", "F.1")), "a/b/c");
    EXPECT_EQ(QueryValue("SELECT Nr FROM " + Tab("Fakt")).toInt(), 7);
    EXPECT_DOUBLE_EQ(QueryValue("SELECT Wart FROM " + Tab("Fakt")).toDouble(), 1234.5);
    EXPECT_DOUBLE_EQ(QueryValue("SELECT il FROM " + Tab("Faktspec") + " WHERE ID = 'S.1'").toDouble(), 2.0);
    // The round trip is not exact for quotes: the export turned the apostrophe into a backquote,
    // and the import has no way to know what stood there.
    EXPECT_EQ(S(Col("kontrah", "Nazw", "ID", "K.1")), "O`Neil i syn");
    // The line was seeded with Akt "N", so the "T" was not its value before the export.
    EXPECT_EQ(S(Col("Faktspec", "Akt", "ID", "S.1")), "T");
    // The cancelled line was not written to the file, so an import into empty tables cannot bring
    // it back.
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("Faktspec") + " WHERE ID = 'S.2'").toInt(), 0);
    // Comparing full snapshots catches a change that the counters alone would miss, such as a row
    // rewritten but not counted.
    const QStringList once = test::TableSnapshot(ExchangeTables);
    r = ImportExchangeFile(Path("f.xml"), ExchangeImportWay::SalesList, false);
    ASSERT_TRUE(r.ok) << S(r.error);
    EXPECT_EQ(r.inserted + r.overwritten, 0);
    EXPECT_EQ(test::TableSnapshot(ExchangeTables), once);
    (void)before;
}

// The same file is read three times: appended by the invoice window, overwritten by it, then
// overwritten by the card-file window. In between, rows are changed by hand so that each reading
// shows what it writes and what it leaves.
TEST_P(ExchangeDbTest, TheImportWindowAppendsOrOverwritesByItsOwnRules) {
    Seed();
    QString error;
    ASSERT_TRUE(ExportInvoices(Path("f.xml"), {"F.1"}, &error)) << S(error);
    for (const QString& t : ExchangeTables) ASSERT_EQ(ExecSql("DELETE FROM " + Tab(t)), 1);
    ExchangeImportOutcome r = ImportExchangeFile(Path("f.xml"), ExchangeImportWay::InvoiceWindow, false);
    ASSERT_TRUE(r.ok) << S(r.error);
    EXPECT_EQ(S(r.lastInvoiceId), "F.1");
    // A new invoice's note gets its first slash as a bar; lines read KA "3" when the file has
    // none; the order number and the second phones stay empty.
    EXPECT_EQ(S(Col("Fakt", "Notat", "IDf", "F.1")), "a|b/c");
    // The row held "1" before the export, so the "3" comes from the import's default and not from
    // the file.
    EXPECT_EQ(S(Col("Faktspec", "KA", "ID", "S.1")), "3");
    EXPECT_EQ(S(Col("Fakt", "Zam", "IDf", "F.1")), "");
    EXPECT_EQ(S(Col("kontrah", "t1o", "ID", "K.1")), "");
    // Overwrite: the invoice takes the note as written; the rows are marked again; goods stay.
    ASSERT_EQ(UpdateRows("Fakt", {{"Wart", 1.0}, {"Akt", "N"}, {"Wers", 5}}, "IDf = ?", {"F.1"}), 1);
    // The price 99 is a marker. The invoice window's overwrite must leave it, and the card-file
    // window's overwrite must put it back to the file's 10. The invoice row above was altered for
    // the opposite reason: its Wart, Akt and Wers must all change.
    ASSERT_EQ(UpdateRows("towar", {{"CN1", 99.0}}, "ID = ?", {"T.1"}), 1);
    r = ImportExchangeFile(Path("f.xml"), ExchangeImportWay::InvoiceWindow, true);
    ASSERT_TRUE(r.ok) << S(r.error);
    EXPECT_EQ(S(Col("Fakt", "Notat", "IDf", "F.1")), "a/b/c");
    EXPECT_DOUBLE_EQ(QueryValue("SELECT Wart FROM " + Tab("Fakt")).toDouble(), 1234.5);
    EXPECT_EQ(S(Col("Fakt", "Akt", "IDf", "F.1")), "T");
    // Wers was set to 5 just before, so the 0 shows that overwriting resets it instead of counting
    // on from the old value.
    EXPECT_EQ(QueryValue("SELECT Wers FROM " + Tab("Fakt")).toInt(), 0);
    EXPECT_DOUBLE_EQ(QueryValue("SELECT CN1 FROM " + Tab("towar") + " WHERE ID = 'T.1'").toDouble(), 99.0);
    // The card-file window's overwrite does write goods again.
    r = ImportExchangeFile(Path("f.xml"), ExchangeImportWay::CardFiles, true);
    ASSERT_TRUE(r.ok) << S(r.error);
    EXPECT_DOUBLE_EQ(QueryValue("SELECT CN1 FROM " + Tab("towar") + " WHERE ID = 'T.1'").toDouble(), 10.0);
    // The file holds seven records: one invoice, three lines, one payer and two of goods.
    // CardFiles counts the last three and not the first four.
    EXPECT_EQ(r.counted, 3);  // the payer and the goods twice
}

TEST_P(ExchangeDbTest, ATabInLowerCaseIsReadByTheWindowOnly) {
    QFile f(Path("low.xml"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Written by hand because the export writes its tab values in capitals. One record has a
    // lower-case tab and the other an upper-case one, so a single file shows the difference
    // between the two ways.
    f.write("<?xml version=\"1.0\" encoding=\"windows-1250\"?><DOKUMENT>"
            "<ZAPIS tab=\"fakt\" ID=\"F.9\"><IDF>F.9</IDF><NOTAT>x/y</NOTAT></ZAPIS>"
            "<ZAPIS tab=\"TOWAR\" ID=\"T.9\"><ID>T.9</ID><KOD>\xA3\xD3\xAF\x4B\x4F</KOD><VAT>8</VAT></ZAPIS>"
            "</DOKUMENT>");
    // The import opens the file by name, so the buffered bytes have to be on disk first.
    f.close();
    ExchangeImportOutcome r = ImportExchangeFile(Path("low.xml"), ExchangeImportWay::SalesList, false);
    ASSERT_TRUE(r.ok) << S(r.error);
    // A record with an unknown tab is skipped and counted, not treated as an error: the import
    // stays ok and the goods after it are still read.
    EXPECT_EQ(r.skipped, 1);
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("Fakt")).toInt(), 0);
    EXPECT_EQ(S(Col("towar", "Kod", "ID", "T.9")), "ŁÓŻKO");
    r = ImportExchangeFile(Path("low.xml"), ExchangeImportWay::InvoiceWindow, false);
    ASSERT_TRUE(r.ok) << S(r.error);
    EXPECT_EQ(S(Col("Fakt", "Notat", "IDf", "F.9")), "x|y");
}

// Each broken file is made from a good export and goes wrong only after valid records, the case
// where rows could already have been written when the error turns up.
TEST_P(ExchangeDbTest, HostileAndCancelledFilesWriteNothing) {
    Seed();
    QString error;
    ASSERT_TRUE(ExportInvoices(Path("f.xml"), {"F.1"}, &error)) << S(error);
    // The tables are emptied first, so a single row left behind by a failed import makes the
    // snapshot differ.
    for (const QString& t : ExchangeTables) ASSERT_EQ(ExecSql("DELETE FROM " + Tab(t)), 1);
    QFile in(Path("f.xml"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray good = in.readAll();
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The first file loses its last record and the closing tag. The second uses an entity that is
    // not declared. The third declares utf-8 while its Polish letters are still windows-1250
    // bytes, which do not decode as utf-8.
    const QList<Case> cases = {
        {"cut after records", good.left(good.lastIndexOf("<ZAPIS"))},
        {"entity after records", QByteArray(good).replace("</DOKUMENT>", "<X>&bomb;</X></DOKUMENT>")},
        {"bad byte in utf-8", QByteArray(good).replace("windows-1250", "utf-8")},
    };
    const QStringList empty = test::TableSnapshot(ExchangeTables);
    for (const Case& c : cases) {
        // One file name serves all the cases, so it is truncated, written and closed before the
        // imports open it.
        QFile out(Path("bad.xml"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.bytes);
        out.close();
        // Both ways run with overwriting on, since the rule that nothing is saved must not depend
        // on the way or the mode.
        for (ExchangeImportWay way : {ExchangeImportWay::SalesList, ExchangeImportWay::InvoiceWindow}) {
            const ExchangeImportOutcome r = ImportExchangeFile(Path("bad.xml"), way, true);
            EXPECT_FALSE(r.ok) << c.name;
            EXPECT_TRUE(r.error.contains("Nie zapisano żadnej pozycji")) << c.name << S(r.error);
            EXPECT_EQ(test::TableSnapshot(ExchangeTables), empty) << c.name;
        }
    }
    int calls = 0;
    // The progress callback cancels by returning false. On its first call ++calls gives 1, and 1 <
    // 1 is false, so the import is told to stop at the first report.
    const ExchangeImportOutcome r = ImportExchangeFile(
        Path("f.xml"), ExchangeImportWay::SalesList, false, [&](qint64, qint64) { return ++calls < 1; });
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.startsWith("Przerwano")) << S(r.error);
    EXPECT_EQ(test::TableSnapshot(ExchangeTables), empty);
}

TEST_P(ExchangeDbTest, ImportAndExportAreAtomicAtEveryStatement) {
    Seed();
    QString error;
    ASSERT_TRUE(ExportInvoices(Path("f.xml"), {"F.1"}, &error)) << S(error);
    // Only the invoice and its lines: in the window their failure ends the import.
    QFile in(Path("f.xml"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    // Payer and goods records follow the lines, so cutting at the first KONTRAH leaves the invoice
    // and its three lines. The closing tag goes with the cut and is put back to keep the file well
    // formed.
    bytes = bytes.left(bytes.indexOf("<ZAPIS tab=\"KONTRAH\"")) + "</DOKUMENT>";
    QFile out(Path("inv.xml"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    // kontrah and towar keep their rows. They are still in the snapshot, so a stray write to them
    // would be noticed.
    for (const char* t : {"Fakt", "Faktspec"}) ASSERT_EQ(ExecSql("DELETE FROM " + Tab(t)), 1);
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const ExchangeImportOutcome r =
                ImportExchangeFile(Path("inv.xml"), ExchangeImportWay::InvoiceWindow, true);
            return test::SaveOutcome{r.ok, r.error};
        },
        ExchangeTables);
    // S.1, S.3 and S.4 are there, so the import did go through in the end and was not merely
    // rolled back at each break.
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("Faktspec")).toInt(), 3);
    // Akt goes back to "N" so that the export has a mark to set; otherwise a mark left behind by a
    // failed export would look the same as the state before it.
    ASSERT_EQ(UpdateRows("Fakt", {{"Akt", "N"}}, "IDf = ?", {"F.1"}), 1);
    test::ExpectAtomicAtEveryStatement(
        [&] {
            // A file left by an earlier run would make the check for a missing file fail for the
            // wrong reason.
            QFile::remove(Path("again.xml"));
            QString e;
            const bool ok = ExportInvoices(Path("again.xml"), {"F.1"}, &e);
            // The file and the mark belong together: a failed export must leave neither.
            if (!ok) {
                EXPECT_FALSE(QFile::exists(Path("again.xml")));
            }
            return test::SaveOutcome{ok, e};
        },
        ExchangeTables);
    EXPECT_EQ(S(Col("Fakt", "Akt", "IDf", "F.1")), "T");
}

// The export's reads of an invoice's lines and of its goods broken off at every step of their rows:
// the export fails with the engine's text, writes no file and marks nothing, where it wrote the
// file of the rows read before the break.
TEST_P(ExchangeDbTest, AReadBrokenOffPartwayWritesNoFile) {
    if (DM1->Dialect() != SqlDialect::SQLite) GTEST_SKIP() << "SQLite's progress handler breaks the read";
    Seed();
    // Each text is the start of one SELECT of the export, up to its key column, and picks the read
    // to be broken: first the invoice's lines, then the goods.
    for (const QString& read : {"SELECT * FROM " + Tab("Faktspec") + " WHERE IDf",
                                "SELECT * FROM " + Tab("towar") + " WHERE ID"})
        test::ExpectABrokenReadFails(
            read,
            [&] {
                QFile::remove(Path("f.xml"));
                QString e;
                const bool ok = ExportInvoices(Path("f.xml"), {"F.1"}, &e);
                // A successful run marks the invoice, so the mark is taken back here and the
                // tables compare equal to their state before the run.
                if (ok) {
                    EXPECT_EQ(UpdateRows("Fakt", {{"Akt", "N"}}, "IDf = ?", {"F.1"}), 1);
                }
                return test::SaveOutcome{ok, e};
            },
            ExchangeTables, [&] { EXPECT_FALSE(QFile::exists(Path("f.xml"))) << S(read); });
}

// TEST_P bodies run only through an instantiation. This one gives a run for each engine AllEngines
// lists, with the engine in the test's name.
INSTANTIATE_TEST_SUITE_P(Engines, ExchangeDbTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
