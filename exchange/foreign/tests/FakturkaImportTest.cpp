// The WF-Fakturka database on every engine: its four tables on a second database of the engine
// (the same statements the Jet file's working copy is read with), every kind of row with the
// columns it writes, a rerun updating the same rows, and the Jet file's route through the
// migration's working copy.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QDateTime>

#include "core/Globals.h"
#include "core/tests/SaveFaults.h"
#include "exchange/foreign/FakturkaImport.h"
#include "exchange/foreign/tests/ForeignFixture.h"
#include "exchange/migration/LegacySource.h"

namespace trovela {
namespace {

using test::S;

// The rows in MakeSource give their values by position, so the order here decides which column
// each value lands in. Adding, removing or moving a name means changing every "Artykul" row with
// it, including the one written to the Jet working copy in the last test.
const QStringList Goods = {"ID", "INDEKS_KATALOGOWY", "Nazwa", "STAWKA_VAT", "CENA_ZAKUPU_NETTO",
                           "CENA_ZAKUPU_BRUTTO", "CENA_SPRZEDAZY_NETTO", "CENA_SPRZEDAZY_BRUTTO",
                           "Nazwa_Kategorii", "Jednostka_Miary", "PKWiU", "Opis"};
const QStringList Clients = {"ID", "Nazwa", "NIP", "ULICA_LOKAL", "KOD", "MIEJSCOWOSC", "REGON",
                             "Email", "www", "Konto_Nazwa_Banku", "Konto_LK", "Konto_Nr_Banku",
                             "Konto_Nr_Rachunku", "ID_TYPU"};
// Twenty-six names, again matched to the row values by position. The WN_ numbering goes from 5
// straight to 7, so in document 100 the values 5 and 6 belong to WN_7 and WN_8, not to WN_6 and
// WN_7.
const QStringList Documents = {
    "ID", "Data_Sprzedazy", "Z_Dnia", "Data_Platnosci", "Nazwa_Platnika", "ID_Kontrahenta",
    "ID_Typu", "Nazwa_Kontrahenta", "Nr_Dokumentu", "Forma_platnosci", "Termin_platnosci", "WN_1",
    "WN_2", "WN_3", "WN_4", "WN_5", "WN_7", "WN_8", "WV_1", "WV_2", "WV_3", "WV_4",
    "Wartosc_Brutto", "Zaplacono", "Netto_Brutto", "Uwagi"};
const QStringList Lines = {"ID", "ID_Dokumentu_Handlowego", "Opis", "ID_Artykulu",
                           "Jednostka_Miary", "ilosc", "Cena", "Cena_2"};

class FakturkaImportTest : public test::ForeignTest {
  protected:
    // A fatal assertion inside a helper only leaves the helper, not the test that called it.
    // Callers therefore have to ask HasFatalFailure() before going on, as this method does between
    // creating the tables and filling them.
    void MakeSource() {
        SourceTable("Artykul", Goods);
        SourceTable("Kontrahent", Clients);
        SourceTable("Dokument_Handlowy", Documents);
        SourceTable("Pozycja_Dokumentu_Handlowego", Lines);
        if (HasFatalFailure()) return;
        // The sale prices carry a space between thousands, a decimal comma and a currency suffix,
        // so "12 345,67 zł" has to arrive as 12345.67. This is also the one goods row that names a
        // category.
        SourceRow("Artykul", {"1", "K1", "Śruba", "22", "1,00", "1,22", "12 345,67 zł", "15 185,17 zł",
                              "Metal", "szt", "25.93", "opis"});
        // No catalogue index here, and a name of 3 × 26 = 78 characters: the import has to make a
        // code out of the name and cut it to 50 characters.
        SourceRow("Artykul", {"2", "", QString("Bardzo długa nazwa towaru ").repeated(3), "12", "0", "0",
                              "1", "1", "", "kg", "", ""});
        SourceRow("Artykul", {"3", "K3", "Nowa stawka", "23", "0", "0", "1", "1,23", "", "szt", "", ""});
        SourceRow("Artykul", {"4", "K4", "Zwolniony", "zw", "0", "0", "1", "1", "", "szt", "", ""});
        // The account number is spread over three columns, "12", "1020" and "3040", which are
        // joined in that order into 1210203040.
        SourceRow("Kontrahent", {"10", "Kowal", "526", "Długa 1", "00-001", "Łódź", "1", "k@k.pl",
                                 "www", "PKO", "12", "1020", "3040", "2"});
        // The apostrophe in the name tests quoting as well as the conversion: it is stored as a
        // backtick. Nearly all other columns are empty, so this row also shows that a client
        // without address or bank is accepted.
        SourceRow("Kontrahent", {"11", "O'Brien", "", "", "", "", "", "", "", "", "", "", "", "1"});
        // The three dates differ so that a mix-up shows: the 14th is the sale, the 15th the issue
        // date expected in DWy, the 29th the payment date expected in Tpl. The payer, the
        // recipient and the name on client card 10 differ for the same reason.
        SourceRow("Dokument_Handlowy",
                  {"100", "2009-05-14", "2009-05-15", "2009-05-29", "Płatnik", "10", "1", "Odbiorca",
                   "FV 1/2009", "przelew", "14", "100", "1", "2", "3", "4", "5", "6", "22", "0,5",
                   "0,2", "0,3", "150,00 zł", "10", "Netto", "uwagi"});
        // Client 99 does not exist and the recipient name is empty, which leaves the payer's name
        // as the one to store.
        SourceRow("Dokument_Handlowy",
                  {"101", "2009-06-01", "2009-06-01", "2009-06-01", "Gotówkowy", "99", "3", "",
                   "PAR 1", "gotówka", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0",
                   "10", "10", "Brutto", ""});
        SourceRow("Dokument_Handlowy",
                  {"102", "2009-06-02", "2009-06-02", "2009-06-02", "Korekta", "11", "5", "", "K 1",
                   "", "", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "N", ""});
        // Type 9 is one the import has no document kind for; the row is still taken over, with an
        // empty Typ.
        SourceRow("Dokument_Handlowy",
                  {"103", "2009-06-03", "2009-06-03", "2009-06-03", "Inny", "11", "9", "", "X 1",
                   "", "", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "N", ""});
        SourceRow("Pozycja_Dokumentu_Handlowego", {"1000", "100", "Śruba", "1", "szt", "2", "10,00", "12,20"});
        SourceRow("Pozycja_Dokumentu_Handlowego", {"1001", "101", "Paragonowa", "3", "szt", "1", "1", "1,23"});
        // Article 77 has no goods row. The line must survive with its reference in IDt and an
        // empty Kod.
        SourceRow("Pozycja_Dokumentu_Handlowego", {"1002", "100", "Bez karty", "77", "szt", "1", "5", "6"});
    }
};

TEST_P(FakturkaImportTest, EveryTableWithItsColumnsAndARerunUpdatesTheSameRows) {
    MakeSource();
    if (HasFatalFailure()) return;
    CardImportOutcome r = ImportFakturkaTables();
    ASSERT_TRUE(r.ok) << S(r.Message());
    // goods
    EXPECT_EQ(S(Value("towary", "Kod", "ID = '1'")), "K1");
    EXPECT_EQ(S(Value("towary", "NVat", "ID = '1'")), "22%");
    // Rates 22 and 23 both give stVAT 2 and rate 12 gives 4, so the old and the new rate share one
    // slot and differ only in the NVat label.
    EXPECT_EQ(Number("towary", "stVAT", "ID = '1'"), 2);
    EXPECT_DOUBLE_EQ(Number("towary", "CN1", "ID = '1'"), 12345.67);
    EXPECT_DOUBLE_EQ(Number("towary", "CB1", "ID = '1'"), 15185.17);
    EXPECT_EQ(S(Value("towary", "Mag", "ID = '1'")), "1");
    // Neither this column nor smin has a counterpart in Goods: the values do not come from the
    // source row.
    EXPECT_EQ(S(Value("towary", "RoCN", "ID = '1'")), "NNNN");
    EXPECT_DOUBLE_EQ(Number("towary", "smin", "ID = '1'"), -1);
    EXPECT_EQ(Value("towary", "Kod", "ID = '2'"), Value("towary", "Nazw", "ID = '2'").left(50));
    EXPECT_EQ(Number("towary", "stVAT", "ID = '2'"), 4);
    EXPECT_EQ(S(Value("towary", "NVat", "ID = '3'")), "23%");  // the current rates have labels too
    EXPECT_EQ(Number("towary", "stVAT", "ID = '3'"), 2);
    // "zw" is not a numeric rate, so no percent label is made from it.
    EXPECT_EQ(S(Value("towary", "NVat", "ID = '4'")), "");
    EXPECT_EQ(Count("defs", "Pole = 'GT' AND Nazw = 'Metal'"), 1);
    // clients
    EXPECT_EQ(S(Value("klienci", "Rodz", "ID = '10'")), "d");
    EXPECT_EQ(S(Value("klienci", "Rodz", "ID = '11'")), "o");
    EXPECT_EQ(S(Value("klienci", "BankN", "ID = '10'")), "1210203040");
    EXPECT_EQ(S(Value("klienci", "Nazw", "ID = '11'")), "O`Brien");
    // documents
    EXPECT_EQ(S(Value("faktury", "Rej", "ID = '100'")), "FV");
    EXPECT_EQ(S(Value("faktury", "Typ", "ID = '100'")), "VAT");
    // The name and the town come from client card 10, found through ID_Kontrahenta; the document's
    // own "Odbiorca" gives way to it, and the payer goes to Alias.
    EXPECT_EQ(S(Value("faktury", "Nazw", "ID = '100'")), "Kowal");
    EXPECT_EQ(S(Value("faktury", "Mias", "ID = '100'")), "Łódź");
    EXPECT_EQ(S(Value("faktury", "Alias", "ID = '100'")), "Płatnik");
    EXPECT_EQ(S(Value("faktury", "Rok", "ID = '100'")), "2009");
    EXPECT_EQ(S(Value("faktury", "Mc", "ID = '100'")), "05");
    EXPECT_EQ(S(Value("faktury", "DWy", "ID = '100'")), "20090515");
    EXPECT_EQ(S(Value("faktury", "Tpl", "ID = '100'")), "20090529");
    EXPECT_EQ(Number("faktury", "Dni", "ID = '100'"), 14);
    // The number is taken out of the text "FV 1/2009": neither the prefix nor the year becomes
    // part of it.
    EXPECT_EQ(Number("faktury", "Nr", "ID = '100'"), 1);
    // Some target amounts gather more than one source column: WN_7 + WN_8 is 5 + 6 = 11, while N4
    // holds the 4 of WN_5. In the same way V4 is WV_2 + WV_4, 0.5 + 0.3 = 0.8.
    EXPECT_DOUBLE_EQ(Number("faktury", "N0", "ID = '100'"), 11);
    EXPECT_DOUBLE_EQ(Number("faktury", "N4", "ID = '100'"), 4);
    EXPECT_DOUBLE_EQ(Number("faktury", "V4", "ID = '100'"), 0.8);
    EXPECT_DOUBLE_EQ(Number("faktury", "Wart", "ID = '100'"), 150);
    EXPECT_EQ(S(Value("faktury", "NB", "ID = '100'")), "N");
    EXPECT_EQ(S(Value("faktury", "Nazw", "ID = '101'")), "Gotówkowy");  // no such client
    EXPECT_EQ(S(Value("faktury", "Typ", "ID = '101'")), "PAR");
    EXPECT_EQ(S(Value("faktury", "Rej", "ID = '102'")), "FK");
    EXPECT_EQ(S(Value("faktury", "Typ", "ID = '102'")), "KOR");
    EXPECT_EQ(S(Value("faktury", "Typ", "ID = '103'")), "");
    // lines
    EXPECT_EQ(S(Value("spec", "IDf", "ID = '1000'")), "100");
    EXPECT_EQ(S(Value("spec", "IDpar", "ID = '1000'")), "");
    EXPECT_EQ(S(Value("spec", "IDpar", "ID = '1001'")), "101");
    EXPECT_EQ(S(Value("spec", "IDf", "ID = '1001'")), "");
    EXPECT_EQ(S(Value("spec", "Kod", "ID = '1000'")), "K1");
    // The source line has no rate, document number or date of its own: the rate comes from goods
    // card 1, the number and the issue date from document 100.
    EXPECT_EQ(S(Value("spec", "NVat", "ID = '1000'")), "22%");
    EXPECT_EQ(S(Value("spec", "NrR", "ID = '1000'")), "FV 1/2009");
    EXPECT_EQ(S(Value("spec", "Data", "ID = '1000'")), "20090515");
    EXPECT_DOUBLE_EQ(Number("spec", "il", "ID = '1000'"), 2);
    EXPECT_DOUBLE_EQ(Number("spec", "CB", "ID = '1000'"), 12.2);
    EXPECT_EQ(S(Value("spec", "Kod", "ID = '1002'")), "");
    EXPECT_EQ(S(Value("spec", "IDt", "ID = '1002'")), "77");

    // A second run: one row per source row, with the second run's values; stock kept.
    ExecSql("UPDATE " + Tab("towary") + " SET STAN = 7 WHERE ID = '1'");
    QSqlQuery(DbOfTag(2)).exec("UPDATE Artykul SET Nazwa = 'Śruba M6' WHERE ID = '1'");
    r = ImportFakturkaTables();
    ASSERT_TRUE(r.ok) << S(r.Message());
    EXPECT_EQ(Count("towary"), 4);
    EXPECT_EQ(Count("klienci"), 2);
    EXPECT_EQ(Count("faktury"), 4);
    EXPECT_EQ(Count("spec"), 3);
    EXPECT_EQ(S(Value("towary", "Nazw", "ID = '1'")), "Śruba M6");
    EXPECT_DOUBLE_EQ(Number("towary", "STAN", "ID = '1'"), 7);
}

TEST_P(FakturkaImportTest, APaymentTermThatIsNoNumberStopsTheImportBeforeAnythingIsWritten) {
    MakeSource();
    if (HasFatalFailure()) return;
    // A date in the column that should hold a number of days. Document 100 is the first one
    // inserted, hence "wiersz 1" in the expected message, which must also quote the offending
    // value.
    QSqlQuery(DbOfTag(2)).exec("UPDATE Dokument_Handlowy SET Termin_platnosci = '2009-05-29' WHERE ID = '100'");
    const CardImportOutcome r = ImportFakturkaTables();
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.Message().contains("Dokument_Handlowy, wiersz 1")) << S(r.Message());
    EXPECT_TRUE(r.Message().contains("2009-05-29")) << S(r.Message());
    // Goods and clients are valid in this source, so empty tables here show that the bad document
    // holds back the whole import, not just its own table.
    EXPECT_EQ(Count("towary"), 0);
    EXPECT_EQ(Count("klienci"), 0);
}

TEST_P(FakturkaImportTest, BrokenAtEveryStatementWritesNothing) {
    MakeSource();
    if (HasFatalFailure()) return;
    // The list names every table the import writes to, and defs belongs in it because a goods
    // category adds a row there. A table the import starts writing later has to be added, or a
    // partial write to it would go unnoticed.
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const CardImportOutcome r = ImportFakturkaTables();
            return test::SaveOutcome{r.ok, r.Message()};
        },
        {"towary", "klienci", "faktury", "spec", "defs"});
}

// A source that cannot be read is never taken for an empty one: a table the database holds but
// that cannot be read, or no connection at all, stops the import with nothing written.
TEST_P(FakturkaImportTest, ASourceThatCannotBeReadStopsTheImportBeforeAnythingIsWritten) {
    MakeSource();
    if (HasFatalFailure()) return;
    QSqlQuery q(DbOfTag(2));
    // The view created below takes over the table's name, so the table has to go first. The view
    // offers the same eight columns as Lines, so the import fails on reading the data and not on a
    // missing column.
    ASSERT_TRUE(q.exec("DROP TABLE Pozycja_Dokumentu_Handlowego")) << S(q.lastError().text());
    const QString columns = "ID, ID_Dokumentu_Handlowego, Opis, ID_Artykulu, Jednostka_Miary, ilosc, Cena, Cena_2";
    if (engine() == test::Engine::Firebird) {
        // The server refuses to drop a table a view reads: the view fails on its last row instead.
        ASSERT_TRUE(q.exec("CREATE VIEW Pozycja_Dokumentu_Handlowego (" + columns +
                           ") AS SELECT ID, ID, Nazwa, ID, Jednostka_Miary, 1 / (4 - CAST(ID AS INTEGER)), "
                           "Nazwa, Nazwa FROM Artykul"))
            << S(q.lastError().text());
    } else {
        // The view outlives the table it selects from: its name is still known to the database,
        // but reading it fails.
        ASSERT_TRUE(q.exec("CREATE TABLE Zniknie (x VARCHAR(10))")) << S(q.lastError().text());
        ASSERT_TRUE(q.exec("CREATE VIEW Pozycja_Dokumentu_Handlowego AS SELECT x AS ID, x AS "
                           "ID_Dokumentu_Handlowego, x AS Opis, x AS ID_Artykulu, x AS Jednostka_Miary, "
                           "x AS ilosc, x AS Cena, x AS Cena_2 FROM Zniknie"))
            << S(q.lastError().text());
        ASSERT_TRUE(q.exec("DROP TABLE Zniknie")) << S(q.lastError().text());
    }
    CardImportOutcome r = ImportFakturkaTables();
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.Message().contains("Pozycja_Dokumentu_Handlowego")) << S(r.Message());
    for (const char* table : {"towary", "klienci", "faktury", "spec"}) EXPECT_EQ(Count(table), 0) << table;

    // With the second connection closed there is no source at all, and the import has to say so
    // instead of finding zero rows.
    DM1->CloseSecond();
    r = ImportFakturkaTables();
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.Message().contains("nie połączono")) << S(r.Message());
    EXPECT_EQ(Count("towary"), 0);
}

// The Jet file goes the migration's way: its working copy, made once, read on the second
// connection. (No tool here writes a Jet file: the copy is made with the migration's own writer.)
TEST_P(FakturkaImportTest, TheJetFileIsReadThroughItsWorkingCopy) {
    const QString jet = Folder() + "/Fakturka.mdb";
    {
        // The inner block closes the file before its size and time are read below; the working
        // copy is stamped with both.
        QFile f(jet);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not read: its working copy is current");
    }
    WorkingCopyWriter w;
    QString error;
    ASSERT_TRUE(w.Begin(WorkingCopyPath(QFileInfo(jet).absoluteFilePath()), &error)) << S(error);
    // Only the goods table goes into the copy. The import below still succeeds, so a table that is
    // absent is accepted, unlike one that is present but cannot be read.
    ASSERT_TRUE(w.AddTable("Artykul", Goods, {}));
    ASSERT_TRUE(w.AddRow({"1", "K1", "Śruba", "22", "1", "1,22", "2", "2,44", "", "szt", "", ""}));
    const QFileInfo info(jet);
    // Path, size and modification time must be those of the .mdb as it lies on disk, because they
    // mark the copy as current. Writing to the file after this point would make the copy stale,
    // and the text inside it is no Jet database to fall back on.
    ASSERT_TRUE(w.Finish(info.absoluteFilePath(), info.size(), info.lastModified().toMSecsSinceEpoch(), &error))
        << S(error);
    ASSERT_TRUE(OpenFakturkaFile(jet, &error)) << S(error);
    const CardImportOutcome r = ImportFakturkaTables();
    ASSERT_TRUE(r.ok) << S(r.Message());
    EXPECT_EQ(S(Value("towary", "Kod", "ID = '1'")), "K1");
    DM1->CloseSecond();
    // A file that is no Jet database, without a copy: refused with the reason.
    const QString bad = Folder() + "/Inna.mdb";
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    EXPECT_FALSE(OpenFakturkaFile(bad, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(OpenFakturkaFile(Folder() + "/brak.mdb", &error));
    EXPECT_TRUE(error.contains("Nie znaleziono")) << S(error);
}

// TEST_P bodies run only through an instantiation: this one runs each test once per engine, and
// the namer supplies the suffix that tells the runs apart.
INSTANTIATE_TEST_SUITE_P(Engines, FakturkaImportTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
