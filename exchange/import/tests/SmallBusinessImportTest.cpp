// The Small Business invoice import on every engine: the address split as a table of cases, a
// sheet read into headers with every column the table names, the payment term and form, empty
// rows left out, a rerun that updates the same headers, a number held by another document, wrong
// rows and a stop that write nothing, the import broken at every statement, and the window.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include "core/Spreadsheet.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/SaveFaults.h"
#include "exchange/import/ExcelApplication.h"
#include "exchange/import/Register.h"
#include "exchange/import/SmallBusinessImport.h"
#include "exchange/import/TFimpSB.h"
#include "shell/FormFactory.h"
#include "exchange/import/tests/BrokenRead.h"

namespace trovela {
namespace {

using test::S;

// The postal code is taken by position: two characters before the first hyphen and three after it.
// What stands before goes to the street and what follows to the city, blanks included. With fewer
// than two characters before the hyphen, or no hyphen at all, the whole text becomes the city.
TEST(SmallBusinessAddress, SplitsAtTheFirstHyphenWithTheBlanksKept) {
    struct Case {
        const char *address, *street, *postal, *city;
    };
    // Nothing checks for digits. In "ul. Curie-Skłodowskiej" the first hyphen belongs to the name,
    // so "ie-Skł" becomes the postal code and the real 20-031 stays in the city. "00-123" has
    // exactly two characters before its hyphen, so it splits, with street and city empty.
    for (const Case& c : {Case{"ul. Polna 3 00-950 Warszawa", "ul. Polna 3 ", "00-950", " Warszawa"},
                          Case{"Warszawa", "", "", "Warszawa"},
                          Case{"ul. Curie-Skłodowskiej 1 20-031 Lublin", "ul. Cur", "ie-Skł",
                               "odowskiej 1 20-031 Lublin"},
                          Case{"-00 Ełk", "", "", "-00 Ełk"}, Case{"0-123 Ełk", "", "", "0-123 Ełk"},
                          Case{"00-123", "", "00-123", ""}, Case{"", "", "", ""}}) {
        const SmallBusinessCityParts a = SplitSmallBusinessAddress(QString::fromUtf8(c.address));
        EXPECT_EQ(S(a.street), c.street) << c.address;
        EXPECT_EQ(S(a.postalCode), c.postal) << c.address;
        EXPECT_EQ(S(a.city), c.city) << c.address;
    }
    // The city is cut to 50 characters, here from 60.
    EXPECT_EQ(SplitSmallBusinessAddress(QString("X").repeated(60)).city.size(), 50);
}

// The fixture starts each test with new tables, so Count can be compared with exact numbers. Rows
// turns a sheet held in memory into invoice rows, and Of and Count look at what the import then
// wrote.
class SmallBusinessImportTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The base SetUp can skip or fail without ending this function, so the rest must not run
        // on a missing connection.
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"defs", "faktury", "towary", "klienci"});
        if (HasFatalFailure()) return;
        test::ResetKontrolSession();
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        test::TestUi().Reset();
        // The import writes this alias into the UZ column of each header, which the first import
        // test checks.
        CurrentUserAlias = "ADAM";
    }
    void TearDown() override {
        // The forms are destroyed while the kontrol object still exists, and the global pointer is
        // cleared before that object is freed.
        DestroyForms();
        Fkontrol = nullptr;
        kontrol_.reset();
        EngineTest::TearDown();
    }
    // A sheet row: B number, D agent, E client, F address, G tax number, I date, J date, N days,
    // O gross, P net, Q VAT; row 1 holds titles.
    static QStringList Line(const QString& nr, const QString& j, const QString& days,
                            const QString& gross, const QString& nip = "123-456-78-90") {
        // Index 0 is column A, so tests that change a cell use 8 for I, 9 for J, 13 for N and 14
        // for O.
        return {"", nr, "", "Jan", "Firma Kowalski", "ul. Polna 3 00-950 Warszawa", nip, "",
                "2024-03-15", j, "", "", "", days, gross, "100", "23"};
    }
    // The range starts at 2 to pass over the titles. The default end of 999 lies far past the
    // short test sheets, which does no harm because empty rows are dropped.
    static QList<SmallBusinessInvoiceRow> Rows(const QList<QStringList>& sheet, int first = 2,
                                               int last = 999) {
        SheetTable t;
        t.rows = sheet;
        ExcelApplication x;
        x.OpenSheet(t);
        return SmallBusinessInvoiceRows(x, first, last);
    }
    static QVariant Of(const QString& nr, const QString& column) {
        // The header is looked up by NrR alone, so the answer is clear only while a single
        // document holds that number.
        return QueryValue("SELECT " + column + " FROM " + Tab("faktury") + " WHERE NrR = ?", {nr});
    }
    static int Count() { return QueryValue("SELECT COUNT(*) FROM " + Tab("faktury")).toInt(); }
    std::unique_ptr<TFkontrol> kontrol_;
};

TEST_P(SmallBusinessImportTest, RowsBecomeHeadersAndARerunUpdatesThem) {
    const QStringList titles = {"", "Nr", "", "Ak", "Nazwa", "Adres", "NIP"};
    QStringList dateCells = Line("2/2024", "", "0", "50");
    // Serial 45366 is 2024-03-15 and 45367 is the day after, so this row checks that dates stored
    // as numbers end up the same as dates typed as text.
    dateCells[8] = "45366";  // a date cell: its serial number
    dateCells[9] = "45367";
    const QList<QStringList> sheet = {titles, Line("1/2024", "2024-03-20", "14", "123.456"),
                                      {}, {"", "", "", "", ""}, dateCells};
    CardImportOutcome r = ImportSmallBusinessInvoices(Rows(sheet));
    ASSERT_TRUE(r.ok) << S(r.Message());
    EXPECT_EQ(r.inserted, 2);  // the empty rows left out
    EXPECT_EQ(Count(), 2);
    const QString id = Of("1/2024", "ID").toString();
    EXPECT_TRUE(id.startsWith("IM")) << S(id);
    struct Want {
        const char* column;
        QVariant value;
    };
    // The due date Tpl counts from the register date in J and not from the date in I: 2024-03-20
    // plus 14 days is 2024-04-03. IDk is the tax number without its hyphens, Nr is the part of the
    // number before the slash, and the gross 123.456 is rounded to 123.46.
    for (const Want& w : {Want{"Typ", "VAT"}, Want{"Rej", "FV"}, Want{"Nr", 1}, Want{"Rok", "2024"},
                          Want{"Mc", "03"}, Want{"IDk", "1234567890"}, Want{"NIP", "123-456-78-90"},
                          Want{"Alias", "123-456-78-90"}, Want{"Nazw", "Firma Kowalski"},
                          Want{"Ulic", "ul. Polna 3 "}, Want{"Kodp", "00-950"},
                          Want{"Mias", " Warszawa"}, Want{"DWy", "20240315"},
                          Want{"DSp", "20240315"}, Want{"Tpl", "20240403"}, Want{"Dni", 14},
                          Want{"Fp", "przelew"}, Want{"WSK", "NNNNNNNNNN"}, Want{"N2", 100.0},
                          Want{"V2", 23.0}, Want{"Wart", 123.46}, Want{"Zap", 123.46},
                          Want{"OW", "Jan"}, Want{"Wal", "PLN"}, Want{"Kurs", 1.0},
                          Want{"UZ", "ADAM"}, Want{"Anul", "N"}, Want{"Wers", 0}}) {
        const QVariant v = Of("1/2024", w.column);
        // Numbers are compared as doubles and everything else as text, so the type in which an
        // engine returns a column does not matter.
        if (w.value.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(v.toDouble(), w.value.toDouble()) << w.column;
        else EXPECT_EQ(S(v.toString()), S(w.value.toString())) << w.column;
    }
    // The payment form follows the days: 0 means cash and the 14 of the other row a transfer.
    EXPECT_EQ(S(Of("2/2024", "Fp").toString()), "gotówka");
    EXPECT_EQ(S(Of("2/2024", "DWy").toString()), "20240315");
    EXPECT_EQ(S(Of("2/2024", "Tpl").toString()), "20240316");  // 0 days: the date of J

    // The user cancelled one; a rerun with a new gross updates both, keeps ID, Anul and Wers.
    ASSERT_EQ(UpdateRows("faktury", {{"Anul", "T"}, {"Wers", 3}}, "NrR = ?", {"1/2024"}), 1);
    QList<QStringList> again = sheet;
    // Index 14 is column O, the gross, in sheet row 2. The second row is sent again unchanged and
    // still counts as updated.
    again[1][14] = "200";
    r = ImportSmallBusinessInvoices(Rows(again));
    ASSERT_TRUE(r.ok) << S(r.Message());
    EXPECT_EQ(r.updated, 2);
    EXPECT_EQ(Count(), 2);
    // The rerun finds the headers by their numbers and renews the imported values only. ID, the
    // cancellation and the version belong to the program's own record and must outlast it.
    EXPECT_EQ(S(Of("1/2024", "ID").toString()), S(id));
    EXPECT_DOUBLE_EQ(Of("1/2024", "Wart").toDouble(), 200.0);
    EXPECT_EQ(S(Of("1/2024", "Anul").toString()), "T");
    EXPECT_EQ(Of("1/2024", "Wers").toInt(), 3);
    // Rows 5 to 5: exactly one.
    EXPECT_EQ(Rows(sheet, 5, 5).size(), 1);
}

// The read of the documents of a row's number broken off at every step of its rows: the import
// fails with the engine's text and writes nothing, where it took the number for another
// document's (the firm's own read first, the import's invoice not reached).
TEST_P(SmallBusinessImportTest, AReadOfTheNumbersDocumentsBrokenOffPartwayWritesNothing) {
    if (DM1->Dialect() != SqlDialect::SQLite) GTEST_SKIP() << "SQLite's progress handler breaks the read";
    const QList<QStringList> sheet = {{}, Line("1/2024", "2024-03-20", "14", "123")};
    // The first import has to succeed so that the number already belongs to an invoice of the
    // import; the reruns below then have something to find.
    ASSERT_TRUE(ImportSmallBusinessInvoices(Rows(sheet)).ok);
    // A second document under the same number gives the read more than one row, so it can be
    // broken off between them.
    ASSERT_EQ(InsertRow("faktury", {{"ID", "A.1"}, {"Typ", "PRO"}, {"Rej", "PRO"}, {"NrR", "1/2024"}}), 1);
    test::ExpectABrokenReadFails(
        "SELECT ID, Typ, Rej FROM " + Tab("faktury"),
        [&] {
            const CardImportOutcome r = ImportSmallBusinessInvoices(Rows(sheet));
            return test::SaveOutcome{r.ok, r.Message()};
        },
        {"faktury", "klienci", "defs"});
}

TEST_P(SmallBusinessImportTest, WrongRowsAStopAndAnotherDocumentsNumberWriteNothing) {
    ASSERT_EQ(InsertRow("faktury", {{"ID", "F1"}, {"Typ", "PRO"}, {"Rej", "PRO"}, {"NrR", "7/2024"},
                                    {"Wart", 5.0}, {"Anul", "N"}}),
              1);
    QStringList noNumber = Line("", "2024-03-20", "0", "1");
    // Sheet row 1 is empty, so the faulty rows are 2 to 5. One pass reports all seven problems,
    // three of them from row 2 alone. Row 5 is refused as a repeat of row 4's number, although row
    // 4 is itself wrong.
    const QList<QStringList> bad = {{}, Line("1/2024", "2024-02-30", "x", "12x"), noNumber,
                                    Line("3/2024", "2024-03-20", "-1", "1e30"),
                                    Line("3/2024", "2024-03-20", "0", "1")};
    CardImportOutcome r = ImportSmallBusinessInvoices(Rows(bad));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(S(r.problems.join("\n")),
              "Wiersz 2, kolumna J (Data rejestru): „20240230” nie jest datą\n"
              "Wiersz 2, kolumna N (Dni (termin płatności)): „x” nie jest liczbą dni\n"
              "Wiersz 2, kolumna O (Wartość Brutto): „12x” nie jest liczbą\n"
              "Wiersz 3, kolumna B (Nr faktury): numer faktury musi być wypełniony\n"
              "Wiersz 4, kolumna N (Dni (termin płatności)): „-1” nie jest liczbą dni\n"
              "Wiersz 4, kolumna O (Wartość Brutto): liczba „1e30” poza zakresem\n"
              "Wiersz 5, kolumna B (Nr faktury): numer 3/2024 powtarza się (wiersz 4)");
    EXPECT_EQ(Count(), 1);
    // The pro-forma's number is not overwritten.
    r = ImportSmallBusinessInvoices(Rows({{}, Line("8/2024", "2024-03-20", "0", "1"),
                                          Line("7/2024", "2024-03-20", "0", "1")}));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(S(r.Message()), "Nie zaimportowano żadnej pozycji, w pliku są błędy:\n"
                              "Wiersz 3, kolumna B (Nr faktury): numer 7/2024 ma już inny "
                              "dokument w programie");
    // The count is still 1, so 8/2024 was not written either, although its row was correct and
    // came before the refused one.
    EXPECT_EQ(Count(), 1);
    EXPECT_DOUBLE_EQ(Of("7/2024", "Wart").toDouble(), 5.0);
    // Nor is an invoice of the firm's register written from another program's invoice file.
    ASSERT_EQ(InsertRow("faktury", {{"ID", "IMP.260101.120000.000.0A0B"}, {"Typ", "VAT"}, {"Rej", "FV"},
                                    {"NrR", "6/2024"}, {"Wart", 7.0}, {"Anul", "N"}}),
              1);
    // The stored invoice resembles the import's own: type VAT, register FV and an ID that begins
    // with "IM". Those signs together must not be enough to take it for an earlier import and
    // overwrite it.
    r = ImportSmallBusinessInvoices(Rows({{}, Line("6/2024", "2024-03-20", "0", "1")}));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(S(r.Message()), "Nie zaimportowano żadnej pozycji, w pliku są błędy:\n"
                              "Wiersz 2, kolumna B (Nr faktury): numer 6/2024 ma już inny "
                              "dokument w programie");
    EXPECT_DOUBLE_EQ(Of("6/2024", "Wart").toDouble(), 7.0);
    // Removing this invoice brings the table back to the single pro forma that the counts below
    // rely on.
    ASSERT_EQ(ExecSql("DELETE FROM " + Tab("faktury") + " WHERE NrR = '6/2024'"), 1);

    const QList<SmallBusinessInvoiceRow> rows =
        Rows({{}, Line("8/2024", "2024-03-20", "0", "1"), Line("9/2024", "2024-03-31", "1", "2")});
    int calls = 0;
    // The callback allows two calls and refuses the third, so the stop falls after the work has
    // started, and the count must stay at 1.
    r = ImportSmallBusinessInvoices(rows, [&](int) { return ++calls < 3; });
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(Count(), 1);
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const CardImportOutcome o = ImportSmallBusinessInvoices(rows);
            return test::SaveOutcome{o.ok, o.Message()};
        },
        {"faktury"});
    // The pro forma and the two invoices of the run that finally went through make three.
    EXPECT_EQ(Count(), 3);
    EXPECT_EQ(S(Of("9/2024", "Tpl").toString()), "20240401");  // the month's last day plus one
}

TEST_P(SmallBusinessImportTest, TheWindowChecksItsFieldsAndReadsTheWorkbook) {
    RegisterImportScreens();
    auto* w = qobject_cast<TFimpSB*>(EnsureForm("TFimpSB"));
    ASSERT_TRUE(w);
    w->show();
    // The two radio buttons decide which import button is enabled, and only one of them can be
    // pressed at a time. The file import is the starting choice.
    EXPECT_TRUE(w->Rf->isChecked());
    EXPECT_TRUE(w->BiFa->isEnabled());
    EXPECT_FALSE(w->BiTo->isEnabled());
    w->Rt->setChecked(true);
    EXPECT_TRUE(w->BiTo->isEnabled());
    EXPECT_FALSE(w->BiFa->isEnabled());
    w->Rf->setChecked(true);
    // With no path entered the click ends in a hint and no import starts.
    w->BiFaClick();
    EXPECT_EQ(S(test::TestUi().LastHint()), "Wskaż bazę");
    QTemporaryDir dir;
    const QString path = dir.filePath("faktury.xlsx");
    {
        SpreadsheetWriter x(path);
        const QStringList row = Line("5/2024", "", "7", "246");
        // Row index 4 is sheet row 5. Only the cells before column N are written as text; J was
        // left empty in Line so that it can be added below as a real date, and N to Q follow as
        // real numbers, the way a workbook holds them.
        for (int c = 0; c < row.size(); ++c)
            if (!row[c].isEmpty() && c != 13 && c < 14) x.WriteText(4, c, row[c]);
        x.WriteDate(4, 9, QDate(2024, 3, 25));
        x.WriteNumber(4, 13, 7);
        x.WriteNumber(4, 14, 246);
        x.WriteNumber(4, 15, 200);
        x.WriteNumber(4, 16, 46);
        ASSERT_TRUE(x.Close()) << S(x.Error());
    }
    w->Efa->setText(path);
    w->W1->setValue(5);
    // The last row is set before the first (5 to 4), which the window answers with a hint instead
    // of reading an empty range.
    w->W2->setValue(4);
    w->BiFaClick();
    EXPECT_EQ(S(test::TestUi().LastHint()), "Wybierz wiersz");
    w->W2->setValue(5);
    w->BiFaClick();
    EXPECT_EQ(S(test::TestUi().LastNotice()), "Zakończono\nWczytano 1 faktur");
    EXPECT_EQ(w->PBar->value(), 100);
    // 25 March plus 7 days is 1 April. The year and month checked below stay at 202403, so they do
    // not follow the due date into April.
    EXPECT_EQ(S(Of("5/2024", "Tpl").toString()), "20240401");
    EXPECT_DOUBLE_EQ(Of("5/2024", "V2").toDouble(), 46.0);
    EXPECT_EQ(S(Of("5/2024", "Rok").toString() + Of("5/2024", "Mc").toString()), "202403");
}

// Each TEST_P runs against all the engines, while the address test has no database and runs once.
INSTANTIATE_TEST_SUITE_P(Engines, SmallBusinessImportTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
