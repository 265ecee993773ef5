// The import of prices from a spreadsheet on every engine: the cell values as the spreadsheet
// gives them, the keys tried in their order, the completion of net and gross from each other, the
// rows not loaded, the warehouses of a firm that keeps several, a rerun that changes nothing more,
// a wrong row or a stop that writes nothing, the import broken at every statement, and the window
// with its dialog, its stored map and the log of the rows not loaded.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/CodePages.h"
#include "core/Ini.h"
#include "core/Paths.h"
#include "core/Spreadsheet.h"
#include "core/Values.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/SaveFaults.h"
#include "exchange/import/ExcelApplication.h"
#include "exchange/import/PriceImport.h"
#include "exchange/import/Register.h"
#include "exchange/import/TFImport.h"
#include "exchange/import/TFimpXL.h"
#include "shell/FormFactory.h"
#include "exchange/import/tests/BrokenRead.h"

#include <QLabel>
#include <QSpinBox>
#include <QTableWidget>

namespace trovela {
namespace {

using test::S;

// Each cell is read three ways: as text, as a number through VariantRound2 and as a date. An
// address outside the sheet (Z9) or with its parts swapped (9Z) reads like an empty cell and is no
// error.
TEST(ExcelApplicationCells, NumbersTextsDatesAndEmptyCellsReadAsTheSpreadsheetGivesThem) {
    SheetTable t;
    t.rows = {{"12", "12.5", "0012", "", "45366", "2024-03-15", "-0.25", "12,50", "It's"}};
    ExcelApplication x;
    x.OpenSheet(t);
    struct Case {
        const char* cell;
        const char* text;
        double number;
        const char* date;
    };
    // Serial 12 counts from 1900-01-01 as day 1, so it gives 1900-01-12, and 12.5 gives the same
    // day because the fraction is dropped. 45366 gives 2024-03-15. A negative number, or a text
    // such as "0012" or "12,50", comes back from DateText as its plain text, though VariantRound2
    // still gets 12 and 12.5 out of those two texts.
    for (const Case& c : {Case{"A1", "12", 12, "1900-01-12"}, Case{"B1", "12,5", 12.5, "1900-01-12"},
                          Case{"C1", "0012", 12, "0012"}, Case{"D1", "", 0, ""},
                          Case{"E1", "45366", 45366, "2024-03-15"},
                          Case{"F1", "2024-03-15", 0, "2024-03-15"},
                          Case{"G1", "-0,25", -0.25, "-0,25"}, Case{"H1", "12,50", 12.5, "12,50"},
                          Case{"I1", "It's", 0, "It's"}, Case{"Z9", "", 0, ""},
                          Case{"9Z", "", 0, ""}}) {
        EXPECT_EQ(S(x.Text(c.cell)), c.text) << c.cell;
        EXPECT_DOUBLE_EQ(VariantRound2(x.Value(c.cell)), c.number) << c.cell;
        EXPECT_EQ(S(x.DateText(c.cell)), c.date) << c.cell;
    }
    // The type carries meaning: an invalid variant marks a blank cell as different from a zero,
    // and "0012" stays a string so that its leading zeros survive as part of a code.
    EXPECT_FALSE(x.Value("D1").isValid());
    EXPECT_EQ(x.Value("A1").typeId(), QMetaType::Double);
    EXPECT_EQ(x.Value("C1").typeId(), QMetaType::QString);
    ExcelApplication missing;
    EXPECT_FALSE(missing.Open("/nonexistent/ceny.xlsx"));
    EXPECT_FALSE(missing.Error().isEmpty());
}

// The tests share process-wide state: the environment variable, Fkontrol, MultiWarehouse, the test
// user interface and the forms. SetUp therefore gives each test fresh tables and a new kontrol
// object, and the cards come from the test itself through Card.
class PriceImportTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A skip or a fatal failure inside the base SetUp only returns from that function, so it
        // has to be checked here before any table is created. The same goes for the check after
        // the tables.
        if (IsSkipped() || HasFatalFailure()) return;
        // The old value must be read before the next line replaces it with this test's own
        // temporary directory.
        savedHome_ = qgetenv("TROVELA_HOME");
        qputenv("TROVELA_HOME", home_.path().toUtf8());
        test::CreateFirmTestTables({"defs", "towary", "klienci"});
        if (HasFatalFailure()) return;
        test::ResetKontrolSession();
        kontrol_ = std::make_unique<TFkontrol>();
        // Fkontrol is a plain pointer to the object that kontrol_ owns, so it is valid only as
        // long as kontrol_ is not reset.
        Fkontrol = kontrol_.get();
        test::TestUi().Reset();
        MultiWarehouse = "N";
    }
    void TearDown() override {
        // The forms go first, while the kontrol object still exists. The global pointer is then
        // cleared before its object is freed, so it never points at a deleted object.
        DestroyForms();
        Fkontrol = nullptr;
        kontrol_.reset();
        MultiWarehouse = "N";
        if (!IsSkipped()) qputenv("TROVELA_HOME", savedHome_);
        EngineTest::TearDown();
    }
    static void Card(const QString& id, const QString& kod, const QString& mag = "1",
                     const QString& kat = "", const QString& kk = "", const QString& anul = "N") {
        // The five net and gross pairs all fit 23% VAT (2.00 gives 2.46, 5.00 gives 6.15) and all
        // differ, so a changed price shows which pair was touched. Akt starts as "N", which lets a
        // test tell a written card from one left alone. A failed ASSERT here leaves only this
        // helper, not the calling test.
        ASSERT_EQ(InsertRow("towary", {{"ID", id}, {"Kod", kod}, {"Mag", mag}, {"Kat", kat}, {"KK", kk},
                                       {"Nazw", "Stara " + kod}, {"Opis", ""}, {"Vat", 23.0},
                                       {"Cz", 1.0}, {"CzB", 1.23}, {"CN1", 2.0}, {"CB1", 2.46},
                                       {"CN2", 3.0}, {"CB2", 3.69}, {"CN3", 4.0}, {"CB3", 4.92},
                                       {"CN4", 5.0}, {"CB4", 6.15}, {"Anul", anul}, {"Akt", "N"},
                                       {"Wers", 0}}),
                  1);
    }
    static QVariant Of(const QString& id, const QString& column) {
        // The column name is joined into the SQL text and only the ID is bound, so callers must
        // pass a plain column name.
        return QueryValue("SELECT " + column + " FROM " + Tab("towary") + " WHERE ID = ?", {id});
    }
    // All ten prices in one string, purchase first and then sale 1 to 4, so that a single
    // comparison also catches a change in a price the row did not mention.
    static QString Prices(const QString& id) {
        QStringList out;
        for (const char* c : {"Cz", "CzB", "CN1", "CB1", "CN2", "CB2", "CN3", "CB3", "CN4", "CB4"})
            out << QString::number(Of(id, c).toDouble(), 'f', 2);
        return out.join(" ");
    }
    // Columns: A code, B purchase net, C purchase gross, D net 1, E gross 1, F catalogue, G bar
    // code, H name, I description, J warehouse, K net 2, L gross 2.
    static PriceImportChoice Choice(int first, int last) {
        PriceImportChoice c;
        // The order is fixed by position: code, catalogue, bar code, name, description, warehouse,
        // then net and gross of the purchase and of sale prices 1 to 4. The last four letters are
        // empty, so prices 3 and 4 are not mapped and must keep their values.
        c.cells = {"A", "F", "G", "H", "I", "J", "B", "C", "D", "E", "K", "L", "", "", "", ""};
        c.firstRow = first;
        c.lastRow = last;
        return c;
    }
    // Rows are counted from 1, so the default of -1 turns into the sheet's size and takes in its
    // last row. A test that needs an odd range passes both ends itself. Rows may be shorter than
    // the mapped columns; the cells they lack count as empty.
    static PriceImportOutcome Run(const QList<QStringList>& sheet, int first = 1, int last = -1) {
        SheetTable t;
        t.rows = sheet;
        ExcelApplication x;
        x.OpenSheet(t);
        return ImportPriceRows(PriceRows(x, Choice(first, last < 0 ? int(sheet.size()) : last)));
    }
    QTemporaryDir home_;
    QByteArray savedHome_;
    std::unique_ptr<TFkontrol> kontrol_;
};

TEST_P(PriceImportTest, EachRowCompletesItsPricesOnlyFromWhatItGives) {
    struct Case {
        const char* name;
        QStringList row;  // B..E, K, L after the code in A
        const char* prices;
    };
    // The card's 23% links the pairs: gross 123 gives net 123 / 1.23 = 100.00, and gross 12.3
    // gives net 10.00. Net 10.005 is stored as 10.01 with gross 12.31, and net 0.01 has gross
    // 0.0123, which rounds back to 0.01. When both are given, as with 10 and 11, neither is
    // recalculated.
    const QList<Case> cases = {
        {"purchase net alone", {"100", "", "", "", "", ""}, "100.00 123.00 2.00 2.46 3.00 3.69 4.00 4.92 5.00 6.15"},
        {"purchase gross alone", {"", "123", "", "", "", ""}, "100.00 123.00 2.00 2.46 3.00 3.69 4.00 4.92 5.00 6.15"},
        {"both kept as given", {"10", "11", "20", "21", "", ""}, "10.00 11.00 20.00 21.00 3.00 3.69 4.00 4.92 5.00 6.15"},
        {"0, negative and text stay", {"0", "-5", "abc", "", "", ""}, "1.00 1.23 2.00 2.46 3.00 3.69 4.00 4.92 5.00 6.15"},
        {"sale gross 2 alone", {"", "", "", "", "", "12.3"}, "1.00 1.23 2.00 2.46 10.00 12.30 4.00 4.92 5.00 6.15"},
        {"sale net 1 alone, rounded half up", {"", "", "10.005", "", "", ""}, "1.00 1.23 10.01 12.31 3.00 3.69 4.00 4.92 5.00 6.15"},
        {"one grosz", {"0.01", "", "", "", "", ""}, "0.01 0.01 2.00 2.46 3.00 3.69 4.00 4.92 5.00 6.15"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case has its own card (T1 with code K1, T2 with K2 and so on), so prices written by
        // one case cannot leak into the next.
        const QString id = "T" + QString::number(++n), kod = "K" + QString::number(n);
        Card(id, kod);
        const QStringList& v = c.row;
        const PriceImportOutcome r =
            Run({{kod, v[0], v[1], v[2], v[3], "", "", "", "", "", v[4], v[5]}});
        ASSERT_TRUE(r.ok) << c.name << S(r.Message());
        EXPECT_EQ(S(Prices(id)), c.prices) << c.name;
        // Akt becomes "T" even in the case whose cells hold 0, -5 and text: the card was found and
        // its row counts as loaded, although no price changed.
        EXPECT_EQ(S(Of(id, "Akt").toString()), "T") << c.name;
    }
}

TEST_P(PriceImportTest, KeysAreTriedInTheirOrderAndRowsNotFoundAreListed) {
    // Card A is reached twice, by code in row 1 and by bar code 590 in row 3. Row 3 gives only net
    // price 1, so the name and purchase price written by row 1 must survive it.
    Card("A", "K1", "1", "KAT1", "590");
    Card("B", "K2", "1", "KAT2", "591");
    Card("C", "12", "1");
    Card("D", "K9", "1", "", "", "T");  // cancelled
    const QString longName = QString("N").repeated(170);
    const PriceImportOutcome r = Run({
        {"K1", "50", "", "", "", "", "", longName, "Opis 'nowy'", "", "", ""},
        {"", "60", "", "", "", "KAT2", "", "O'Brien", "", "", "", ""},  // by catalogue
        {"", "", "", "7", "", "", "590", "", "", "", "", ""},           // by bar code
        {"NONE", "1", "", "", "", "KAT1", "", "Nazwa X", "Opis X", "5", "", ""},  // code tried only
        {"", "", "", "", "", "", "", "Bez klucza", "", "2", "", ""},
        {"K9", "3", "", "", "", "", "", "", "", "", "", ""},
        {"12", "8", "", "", "", "", "", "", "", "", "", ""},  // a number finds the code "12"
    });
    ASSERT_TRUE(r.ok) << S(r.Message());
    // Rows 1, 2, 3 and 7 are loaded. Row 4 is not, although its catalogue number KAT1 belongs to
    // card A: a code that is filled in but unknown ends the search.
    EXPECT_EQ(S(r.Message()), "Wczytano 4 pozycji");
    // Each entry is the sheet row, warehouse, name and description joined by two spaces. Empty
    // parts keep their separators, which is why row 6 ends in six blanks.
    EXPECT_EQ(S(r.notLoaded.join("|")),
              "Wiersz 4  5  Nazwa X  Opis X|Wiersz 5  2  Bez klucza  |Wiersz 6      ");
    // The name of 170 characters is cut to 150, and the apostrophes in names and descriptions are
    // stored as backticks.
    EXPECT_EQ(Of("A", "Nazw").toString().size(), 150);
    EXPECT_EQ(S(Of("A", "Opis").toString()), "Opis `nowy`");
    EXPECT_DOUBLE_EQ(Of("A", "Cz").toDouble(), 50.0);
    EXPECT_EQ(S(Of("B", "Nazw").toString()), "O`Brien");
    EXPECT_DOUBLE_EQ(Of("B", "Cz").toDouble(), 60.0);
    EXPECT_DOUBLE_EQ(Of("A", "CN1").toDouble(), 7.0);  // the bar code row
    EXPECT_DOUBLE_EQ(Of("C", "Cz").toDouble(), 8.0);
    // Card D is cancelled, so the row with its code K9 does not find it: the price stays at 1.00
    // and Akt at "N".
    EXPECT_DOUBLE_EQ(Of("D", "Cz").toDouble(), 1.0);
    EXPECT_EQ(S(Of("D", "Akt").toString()), "N");
    // "Do wiersza" before "Od wiersza": nothing is read.
    const PriceImportOutcome none = Run({{"K1", "99"}}, 5, 3);
    EXPECT_EQ(S(none.Message()), "Wczytano 0 pozycji");
    EXPECT_TRUE(none.notLoaded.isEmpty());
    // A rerun of the first sheet changes nothing further.
    const QString before = Prices("A") + Prices("B") + Of("A", "Nazw").toString();
    ASSERT_TRUE(Run({{"K1", "50", "", "", "", "", "", longName, "Opis 'nowy'", "", "", ""}}).ok);
    EXPECT_EQ(S(Prices("A") + Prices("B") + Of("A", "Nazw").toString()), S(before));
}

TEST_P(PriceImportTest, SeveralWarehousesFindTheCardOfTheRowsWarehouse) {
    MultiWarehouse = "T";
    // M1 and M2 share the code K1, so the code alone cannot choose between them; the warehouse in
    // column J has to match as well. Row 3 asks for K1 in warehouse 3, which has no such card, and
    // is listed instead of falling back on M1 or M2.
    Card("M1", "K1", "1");
    Card("M2", "K1", "2");
    Card("M3", "K2", "");
    const PriceImportOutcome r = Run({{"K1", "70", "", "", "", "", "", "", "", "2", "", ""},
                                      {"K2", "30", "", "", "", "", "", "", "", "", "", ""},
                                      {"K1", "40", "", "", "", "", "", "", "", "3", "", ""}});
    ASSERT_TRUE(r.ok);
    EXPECT_DOUBLE_EQ(Of("M1", "Cz").toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(Of("M2", "Cz").toDouble(), 70.0);
    EXPECT_DOUBLE_EQ(Of("M3", "Cz").toDouble(), 30.0);  // an empty warehouse finds an empty one
    EXPECT_EQ(S(r.notLoaded.join("|")), "Wiersz 3  3    ");
}

TEST_P(PriceImportTest, AWrongRowAStopOrARefusedStatementWritesNothing) {
    Card("A", "K1");
    Card("B", "K2");
    // Row 1 is correct and comes first, so card A keeping its 1.00 shows that one bad number holds
    // back the good rows too.
    PriceImportOutcome r = Run({{"K1", "5"}, {"K2", "99999999999999999999999"}});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(S(r.Message()),
              "Nie zaimportowano żadnej pozycji, w pliku są błędy:\n"
              "Wiersz 2, kolumna B (Cena ZAKUPU NETTO): liczba „99999999999999999999999” poza zakresem");
    EXPECT_DOUBLE_EQ(Of("A", "Cz").toDouble(), 1.0);

    SheetTable t;
    t.rows = {{"K1", "5"}, {"K2", "6"}};
    ExcelApplication x;
    x.OpenSheet(t);
    const QList<PriceSourceRow> rows = PriceRows(x, Choice(1, 2));
    int calls = 0;
    // The callback answers true once (1 < 2) and false on its second call, so the stop comes when
    // the import is already under way. The prices must still be the old ones.
    r = ImportPriceRows(rows, [&](int) { return ++calls < 2; });
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(S(r.Message()), "Przerwano import; nie zapisano żadnej pozycji");
    EXPECT_DOUBLE_EQ(Of("A", "Cz").toDouble(), 1.0);

    test::ExpectAtomicAtEveryStatement(
        [&] {
            const PriceImportOutcome o = ImportPriceRows(rows);
            return test::SaveOutcome{o.ok, o.Message()};
        },
        {"towary"});
    // These prices show that the fault run above ends with one complete import, after all the
    // broken attempts left the table as it was.
    EXPECT_DOUBLE_EQ(Of("A", "Cz").toDouble(), 5.0);
    EXPECT_DOUBLE_EQ(Of("B", "Cz").toDouble(), 6.0);
}

TEST_P(PriceImportTest, TheWindowKeepsTheMapReadsTheWorkbookAndLogsTheRowsNotLoaded) {
    RegisterImportScreens();
    Card("A", "K1");
    const QString path = home_.filePath("ceny.xlsx");
    {
        // The writer counts rows and columns from 0, so row index 1 is sheet row 2 and column
        // index 3 is column D. Sheet row 3 holds a code that no card has, to produce one log
        // entry.
        SpreadsheetWriter w(path);
        w.WriteText(0, 0, "Kod");
        w.WriteText(1, 0, "K1");
        w.WriteNumber(1, 3, 10);  // D: sale net 1
        w.WriteText(2, 0, "BRAK");
        w.WriteText(2, 1, "Żółw");
        ASSERT_TRUE(w.Close()) << S(w.Error());
    }
    auto* w = static_cast<TFImport*>(EnsureForm("TFImport"));
    ASSERT_TRUE(w);
    // Closed without "Importuj": nothing read, the letters typed kept.
    test::TestUi().modalHandlers["TFimpXL"] = [](QDialog* d) {
        auto* m = static_cast<TFimpXL*>(d);
        // The grid has one row for each of the 16 positions of the column map, with the label in
        // column 0 and the letter in column 1.
        EXPECT_EQ(m->SG->rowCount(), 16);
        EXPECT_EQ(S(m->SG->item(6, 0)->text()), "Cena ZAKUPU NETTO");
        EXPECT_EQ(S(m->SG->item(9, 1)->text()), "E");
        m->SG->item(3, 1)->setText("B");  // the name from B
        return int(QDialog::Rejected);
    };
    w->show();
    w->ImportPricesFromExcel();
    // The stored tags count from 1 and the grid rows from 0, so the letter typed in grid row 3 is
    // found under tag 4.
    EXPECT_EQ(S(LMDIni().ReadString("PARAM", "XLSC").left(40)), "<1>A</1><2></2><3></3><4>B</4><5></5><6>");
    EXPECT_DOUBLE_EQ(Of("A", "CN1").toDouble(), 2.0);

    test::TestUi().modalHandlers["TFimpXL"] = [=](QDialog* d) {
        auto* m = static_cast<TFimpXL*>(d);
        EXPECT_EQ(S(m->SG->item(3, 1)->text()), "B");
        m->FileName = path;
        m->Eod->setValue(2);
        m->Edo->setValue(3);
        m->BzapClick();
        // The dialog's own result is passed on, so the import goes ahead only if BzapClick
        // accepted the file and the rows.
        return m->result();
    };
    w->show();
    w->ImportPricesFromExcel();
    EXPECT_EQ(S(w->Lh->text()), "Import cen z pliku");
    const QStringList notices = test::TestUi().notices;
    ASSERT_GE(notices.size(), 2);
    EXPECT_EQ(S(notices[notices.size() - 2]), "Wczytano 1 pozycji");
    const QString log = DataPath("logimport.txt");
    EXPECT_EQ(S(notices.last()), S("Nie wczytano 1\n\nSzczegóły w pliku " + log));
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The log line carries the sheet's row number, 3, and not the position in the chosen range.
    // The expected bytes are Windows-1250 with a CRLF ending, so reading the file as UTF-8 would
    // spoil the Polish letters.
    EXPECT_EQ(f.readAll(), ToWindows1250("Wiersz 3    Żółw  ") + "\r\n");
    EXPECT_DOUBLE_EQ(Of("A", "CN1").toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(Of("A", "CB1").toDouble(), 12.3);
    EXPECT_FALSE(w->isVisible());
}

// The read of the cards broken off at every step of its rows: the import fails with the engine's
// text and writes nothing, where the cards it did not read were listed as not found and the rest
// written.
TEST_P(PriceImportTest, AReadOfTheCardsBrokenOffPartwayWritesNothing) {
    if (DM1->Dialect() != SqlDialect::SQLite) GTEST_SKIP() << "SQLite's progress handler breaks the read";
    for (const char* kod : {"K1", "K2", "K3"}) Card(QString("C") + kod, kod);
    SheetTable t;
    t.rows = {{"K1", "5"}, {"K2", "6"}, {"K3", "7"}};
    ExcelApplication x;
    x.OpenSheet(t);
    // The rows are read from the sheet once, outside the lambda, so every broken attempt gets the
    // same input and only the database work is repeated.
    const QList<PriceSourceRow> rows = PriceRows(x, Choice(1, 3));
    test::ExpectABrokenReadFails(
        "SELECT ID, Kod, Kat, KK, Mag",
        [&] {
            const PriceImportOutcome o = ImportPriceRows(rows);
            return test::SaveOutcome{o.ok, o.Message()};
        },
        {"towary"});
    EXPECT_DOUBLE_EQ(Of("CK3", "Cz").toDouble(), 7.0);
}

// The TEST_P cases run once for each engine; the cell test at the top needs no database and is a
// plain TEST.
INSTANTIATE_TEST_SUITE_P(Engines, PriceImportTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
