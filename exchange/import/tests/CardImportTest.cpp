// The card-file imports of goods and clients: the VAT of a card and the completion of prices as
// tables of cases, the stored map, the lines of a text file; on every engine the whole input
// checked before anything is written, the rerun that updates by key and keeps stock, the cards
// per warehouse, cancelling, and the import broken at every statement.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/Spreadsheet.h"
#include "core/tests/KontrolTest.h"
#include "exchange/import/CardImport.h"
#include "exchange/import/ExchangeCards.h"
#include "exchange/import/tests/BrokenRead.h"

namespace trovela {
namespace {

using test::S;

TEST(CardImportRules, TheVatOfACardComesFromItsRateAndLabel) {
    test::ResetKontrolSession();
    VatLabelPreferential = "8%";
    VatRatePreferential = 8;
    struct Case {
        const char *rate, *label;
        double vat;
        const char* nvat;
        int klass;  // -1: not written
    };
    for (const Case& c : {Case{"", "zw", 0, "zw", 0},
                          Case{"", "ZW", 0, "ZW", 0},
                          Case{"", "np", 0, "np", 0},
                          Case{"", "8%", 8, "8%", 1},
                          Case{"", "23%", 23, "23%", 2},
                          Case{"", "", 23, "23%", 2},
                          Case{"23", "", 23, "23%", 2},
                          Case{"22", "", 22, "22%", 2},
                          Case{"7", "", 7, "7%", 1},
                          Case{"0", "", 0, "0%", 0},
                          Case{"5", "", 5, "5%", -1},
                          Case{"5,5", "", 5.5, "5,5%", -1},
                          Case{"8.04", "", 8, "8.04%", -1},
                          Case{"23", "stawka podstawowa", 23, "stawka pod", 2}}) {
        const GoodsVat v = DeriveGoodsVat(c.rate, c.label);
        EXPECT_DOUBLE_EQ(v.rate, c.vat) << c.rate << "/" << c.label;
        EXPECT_EQ(S(v.label), c.nvat) << c.rate << "/" << c.label;
        EXPECT_EQ(v.klass.value_or(-1), c.klass) << c.rate << "/" << c.label;
    }
}

TEST(CardImportRules, NetAndGrossCompleteEachOther) {
    struct Case {
        double net, gross, rate;
        double wantNet, wantGross;  // -1: not written
    };
    for (const Case& c : {Case{100, 0, 23, 100, 123}, Case{0, 123, 23, 100, 123},
                          Case{0, 0, 23, -1, -1}, Case{10, 11, 23, 10, 11},
                          Case{0.01, 0, 23, 0.01, 0.01}, Case{0, 1, 8, 0.93, 1},
                          Case{99.99, 0, 0, 99.99, 99.99}}) {
        const PricePair p = CompletePrices(c.net, c.gross, c.rate);
        EXPECT_DOUBLE_EQ(p.net.value_or(-1), c.wantNet) << c.net << " " << c.gross;
        EXPECT_DOUBLE_EQ(p.gross.value_or(-1), c.wantGross) << c.net << " " << c.gross;
    }
}

TEST(CardImportRules, TheMapIsStoredAsTagsAndTextLinesAreCut) {
    EXPECT_EQ(GoodsSheetMap().size(), 27);
    EXPECT_EQ(GoodsTextMap().size(), 25);
    EXPECT_EQ(ClientSheetMap().size(), 21);
    EXPECT_EQ(ClientTextMap().size(), 21);
    EXPECT_TRUE(GoodsSheetMap()[0].label.startsWith(RequiredMark));
    const QString stored = StoredCardMap({"A", "", "C"});
    EXPECT_EQ(S(stored), "<1>A</1><2></2><3>C</3>");
    const QStringList back = RestoredCardMap(stored, GoodsSheetMap());
    EXPECT_EQ(S(back.mid(0, 4).join("|")), "A||C|");
    EXPECT_EQ(S(RestoredCardMap("", GoodsSheetMap()).mid(0, 3).join("|")), "A|B|C");

    CardImportChoice c;
    c.text = true;
    c.cells = {"1", "2", "4", "9", "0", "x"};
    c.ignore = "'";
    const QList<CardSourceRow> rows =
        TextRowsOf({"a;\"b\";;'d'", "", "   ", "e;f", "g;h;i;j;k"}, c, 3);
    ASSERT_EQ(rows.size(), 3);  // blank lines are skipped, the rest is read
    EXPECT_EQ(S(rows[0].values.join("|")), "a|b||||");
    EXPECT_EQ(rows[0].number, 1);
    EXPECT_EQ(rows[1].number, 4);
    EXPECT_EQ(S(rows[2].values.join("|")), "g|h||||");  // fields past the third dropped
    EXPECT_EQ(rows[0].mapped, (QList<bool>{true, true, true, true, true, true}));

    const SmallBusinessCityParts a = SplitSmallBusinessCity("Długa 5 00-123 Warszawa");
    EXPECT_EQ(S(a.street + "|" + a.postalCode + "|" + a.city), "Długa 5|00-123|Warszawa");
    const SmallBusinessCityParts b = SplitSmallBusinessCity("Warszawa");
    EXPECT_EQ(S(b.street + "|" + b.postalCode + "|" + b.city), "||Warszawa");
}

// A text with the separator in it, written in quotes as spreadsheet programs write it, stays one
// field; the fields after it keep their places.
TEST(CardImportRules, AQuotedFieldKeepsTheSeparatorItHolds) {
    CardImportChoice c;
    c.text = true;
    c.cells = {"1", "2", "3", "4"};
    struct Case {
        const char* line;
        const char* fields;
    };
    for (const Case& k : {Case{"1;\"Kowalski; syn\";5260001246;Łódź", "1|Kowalski; syn|5260001246|Łódź"},
                          Case{"2;\"Firma \"\"ABC\"\"; oddział\";526;", "2|Firma ABC; oddział|526|"},
                          Case{"3;\"a;b\";\"c;d\";e", "3|a;b|c;d|e"},
                          Case{"4;12\" monitor;x;y", "4|12 monitor|x|y"},
                          Case{"5;\"b\";c;d", "5|b|c|d"},
                          Case{"6;\"a;b\"x;c", "6|a|bx|c"},
                          Case{"7;\"a;b", "7|a|b|"}}) {
        const QList<CardSourceRow> rows = TextRowsOf({QString::fromUtf8(k.line)}, c, 31);
        ASSERT_EQ(rows.size(), 1) << k.line;
        EXPECT_EQ(S(rows[0].values.join("|")), k.fields) << k.line;
    }
}

class CardImportTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"defs", "towary", "klienci"});
        if (HasFatalFailure()) return;
        test::ResetKontrolSession();
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        TestUi().Reset();
    }
    void TearDown() override {
        Fkontrol = nullptr;
        kontrol_.reset();
        MultiWarehouse = "N";
        EngineTest::TearDown();
    }
    static CardImportChoice TextChoice(const QStringList& cells) {
        CardImportChoice c;
        c.text = true;
        c.cells = cells;
        while (c.cells.size() < 25) c.cells << "";
        return c;
    }
    static QVariant Goods(const QString& column, const QString& code, const QString& mag = "1") {
        return QueryValue("SELECT " + column + " FROM " + Tab("towary") + " WHERE Kod = ? AND Mag = ?",
                          {code, mag});
    }
    static int Count(const char* table) {
        return QueryValue(QString("SELECT COUNT(*) FROM ") + Tab(table)).toInt();
    }
    std::unique_ptr<TFkontrol> kontrol_;
    test::ScriptedUi& TestUi() { return test::TestUi(); }
};

// Text map positions: 1 code, 2 name, 4 warehouse, 5 unit, 6 VAT, 9 sale net, 10 sale gross,
// 11 purchase net, 13 stock, 16 group, 18 currency, 25 foreign price.
QStringList GoodsCells() {
    QStringList c(25);
    c[0] = "1";
    c[1] = "2";
    c[5] = "3";
    c[8] = "4";
    c[10] = "5";
    c[12] = "6";
    c[15] = "7";
    return c;
}

TEST_P(CardImportTest, GoodsAreCheckedWholeThenWrittenAndARerunKeepsStock) {
    CardImportChoice c = TextChoice(GoodsCells());
    const QStringList file = {"A1;Śruba M6;23;100;80;12,5;Złączki", "A2;Nakrętka;8;0;0;3;",
                              "", "A3;Podkładka;;10;;0;"};
    CardImportOutcome r = ImportGoodsRows(TextRowsOf(file, c, 31), c);
    ASSERT_TRUE(r.ok) << S(r.Message());
    EXPECT_EQ(S(r.Message()), "Wczytano 3 pozycji");
    EXPECT_EQ(S(Goods("Nazw", "A1").toString()), "Śruba M6");
    EXPECT_DOUBLE_EQ(Goods("CB1", "A1").toDouble(), 123.0);
    EXPECT_DOUBLE_EQ(Goods("STAN", "A1").toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(Goods("BO", "A1").toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(Goods("CzB", "A1").toDouble(), 98.4);
    EXPECT_EQ(S(Goods("NVat", "A3").toString()), "23%");
    EXPECT_EQ(Goods("stVAT", "A2").toInt(), 1);
    EXPECT_EQ(S(Goods("JM", "A1").toString()), "szt");
    EXPECT_EQ(S(Goods("Wal", "A1").toString()), "PLN");
    EXPECT_EQ(S(Goods("Gr", "A1").toString()), "Złączki");
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("defs") + " WHERE Pole = 'GT' AND Nazw = ?",
                         {"Złączki"}).toInt(), 1);

    // The card moves on: receipts, issues, reservations, another unit and currency.
    ASSERT_EQ(UpdateRows("towary", {{"PZ", 5.0}, {"RO", 2.0}, {"Rez", 1.0}, {"STAN", 15.5},
                                    {"JM", "kg"}, {"Wal", "EUR"}, {"Cd", 4.0}},
                         "Kod = ?", {"A1"}),
              1);
    const QStringList again = {"A1;Śruba M6 nowa;23;110;0;99;Złączki"};
    r = ImportGoodsRows(TextRowsOf(again, c, 31), c);
    ASSERT_TRUE(r.ok) << S(r.Message());
    EXPECT_EQ(r.updated, 1);
    EXPECT_EQ(Count("towary"), 3);
    EXPECT_EQ(S(Goods("Nazw", "A1").toString()), "Śruba M6 nowa");
    EXPECT_DOUBLE_EQ(Goods("CN1", "A1").toDouble(), 110.0);
    EXPECT_DOUBLE_EQ(Goods("CB1", "A1").toDouble(), 135.3);
    for (const auto& [column, value] : {std::pair{"STAN", 15.5}, {"BO", 12.5}, {"PZ", 5.0},
                                        {"RO", 2.0}, {"Rez", 1.0}, {"Cd", 4.0}})
        EXPECT_DOUBLE_EQ(Goods(column, "A1").toDouble(), value) << column;
    EXPECT_EQ(S(Goods("JM", "A1").toString()), "kg");
    EXPECT_EQ(S(Goods("Wal", "A1").toString()), "EUR");
}

TEST_P(CardImportTest, BadRowsAreNamedAndNothingIsWritten) {
    CardImportChoice c = TextChoice(GoodsCells());
    const QStringList file = {"B1;Dobry;23;10;0;1;", ";Bez kodu;23;1;0;1;",
                              "B3;Zła cena;23;12x;0;1;", "B4;Zła stawka;abc;1;0;1;",
                              "B5;Ujemna;23;-1;0;1;", "B1;Powtórzony;23;1;0;1;",
                              "B7;Za duża;23;1e30;0;99999999999999999999;"};
    const CardImportOutcome r = ImportGoodsRows(TextRowsOf(file, c, 31), c);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(S(r.problems.join("\n")),
              "Wiersz 2, kolumna pole 1 (Kod towaru): Kod towaru musi być wypełniony\n"
              "Wiersz 3, kolumna pole 4 (Cena SPRZ. NETTO (1)): „12x” nie jest liczbą\n"
              "Wiersz 4, kolumna pole 3 (VAT (0, 8, 23) - jako liczba): stawka VAT „abc” nie jest "
              "liczbą\n"
              "Wiersz 5, kolumna pole 4 (Cena SPRZ. NETTO (1)): wartość nie może być ujemna\n"
              "Wiersz 6, kolumna pole 1 (Kod towaru): kod B1 powtarza się (wiersz 1)\n"
              "Wiersz 7, kolumna pole 4 (Cena SPRZ. NETTO (1)): liczba „1e30” poza zakresem\n"
              "Wiersz 7, kolumna pole 6 (Ilość na magazynie): liczba „99999999999999999999” poza "
              "zakresem");
    EXPECT_TRUE(r.Message().startsWith("Nie zaimportowano żadnej pozycji")) << S(r.Message());
    EXPECT_EQ(Count("towary"), 0);
    EXPECT_EQ(Count("defs"), 0);
}

TEST_P(CardImportTest, SheetGoodsFindTheirCardPerWarehouseAndCancelWritesNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath("t.csv");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Kod;Nazwa;Mag;JM;VAT;x;PKWiU;Netto;Brutto\r\nC1;Klej;1;op;;zw;;10;\r\nC1;Klej;2;;8;;;;21,6\r\n"
            ";;;;;;;;\r\n");
    f.close();
    const SpreadsheetData d = ReadSpreadsheet(path);
    ASSERT_TRUE(d.ok()) << S(d.error);
    CardImportChoice c;
    for (const CardMapRow& m : GoodsSheetMap()) c.cells << m.preset;
    c.cells[5] = "F";
    c.cells[11] = "";
    c.firstRow = 2;
    c.lastRow = 10;
    const QList<CardSourceRow> rows = SheetRows(*d.Sheet(0), c);
    ASSERT_EQ(rows.size(), 2);  // the row with no value is left out
    MultiWarehouse = "T";
    int steps = 0;
    CardImportOutcome r = ImportGoodsRows(rows, c, [&](int) { return ++steps < 3; });
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(Count("towary"), 0);
    r = ImportGoodsRows(rows, c);
    ASSERT_TRUE(r.ok) << S(r.Message());
    EXPECT_EQ(r.inserted, 2);
    EXPECT_EQ(Goods("Vat", "C1", "1").toDouble(), 0.0);
    EXPECT_EQ(S(Goods("NVat", "C1", "1").toString()), "zw");
    EXPECT_DOUBLE_EQ(Goods("CB1", "C1", "1").toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(Goods("CN1", "C1", "2").toDouble(), 20.0);
    EXPECT_EQ(S(Goods("JM", "C1", "1").toString()), "op");
    // One warehouse only: the same code is the same card.
    MultiWarehouse = "N";
    ASSERT_EQ(ExecSql("DELETE FROM " + Tab("towary") + " WHERE Mag = '2'"), 1);
    r = ImportGoodsRows(rows.mid(0, 1), c);
    ASSERT_TRUE(r.ok) << S(r.Message());
    EXPECT_EQ(r.updated, 1);
}

TEST_P(CardImportTest, ClientsAreAddedOnceAndARerunUpdatesThem) {
    CardImportChoice c;
    c.text = true;
    for (const CardMapRow& m : ClientTextMap()) c.cells << m.preset;
    c.cells[14] = "8";  // area
    c.cells[18] = "9";  // discount
    c.cells[20] = "10"; // days
    c.skipFirstLine = true;
    const QStringList file = {"NIP;Krótka;Pełna;x;Ulica;Miasto;Kod;Obszar;Rabat;Dni",
                              "123-456-32-18;KOWAL;Jan Kowalski;;Długa 5;Kraków;30-001;Małopolska;2,5;14",
                              ";;;;;;;;;", "5260250274;ABC;ABC sp. z o.o.;;;;;;;"};
    QStringList shown;  // the window's label follows each client written
    CardImportOutcome r = ImportClientRows(TextRowsOf(file, c, 29), c, {},
                                           [&](const QString& name) { shown << name; });
    ASSERT_TRUE(r.ok) << S(r.Message());
    EXPECT_EQ(r.inserted, 2);  // the empty line is no client
    EXPECT_EQ(shown, (QStringList{"Jan Kowalski", "ABC sp. z o.o."}));
    auto col = [](const char* column, const QString& alias) {
        return QueryValue(QString("SELECT ") + column + " FROM " + Tab("klienci") + " WHERE Alias = ?", {alias});
    };
    EXPECT_EQ(S(col("Nazw", "KOWAL").toString()), "Jan Kowalski");
    EXPECT_EQ(S(col("kodP", "KOWAL").toString()), "30-001");
    EXPECT_DOUBLE_EQ(col("Rab", "KOWAL").toDouble(), 2.5);
    EXPECT_EQ(col("Dni", "KOWAL").toInt(), 14);
    EXPECT_EQ(S(col("Rodz", "KOWAL").toString()), "o");
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("defs") + " WHERE Pole = 'OB'").toInt(), 1);
    const QStringList again = {"x", "1234563218;KOWAL;Jan Kowalski i syn;;Krótka 1;Kraków;30-002;;;7"};
    r = ImportClientRows(TextRowsOf(again, c, 29), c);
    ASSERT_TRUE(r.ok) << S(r.Message());
    EXPECT_EQ(r.updated, 1);
    EXPECT_EQ(Count("klienci"), 2);
    EXPECT_EQ(S(col("Nazw", "KOWAL").toString()), "Jan Kowalski i syn");
    EXPECT_EQ(S(col("Ulic", "KOWAL").toString()), "Krótka 1");
    EXPECT_EQ(col("Dni", "KOWAL").toInt(), 7);
    const QStringList bad = {"x", "1;A;B;;;;;;abc;x"};
    r = ImportClientRows(TextRowsOf(bad, c, 29), c);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(S(r.problems.join("\n")), "Wiersz 2, kolumna pole 10 (Dni): liczba dni „x” nie jest liczbą dni");
}

TEST_P(CardImportTest, TheImportIsAtomicAtEveryStatement) {
    CardImportChoice c = TextChoice(GoodsCells());
    ASSERT_TRUE(ImportGoodsRows(TextRowsOf({"D1;Stary;23;1;0;4;G1"}, c, 31), c).ok);
    const QList<CardSourceRow> rows =
        TextRowsOf({"D1;Nowy;23;2;0;4;G2", "D2;Drugi;8;3;0;1;G2"}, c, 31);
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const CardImportOutcome r = ImportGoodsRows(rows, c);
            return test::SaveOutcome{r.ok, r.Message()};
        },
        {"towary", "defs"});
    EXPECT_EQ(S(Goods("Nazw", "D1").toString()), "Nowy");
    EXPECT_EQ(Count("towary"), 2);
    CardImportChoice k;
    k.text = true;
    for (const CardMapRow& m : ClientTextMap()) k.cells << m.preset;
    k.cells[14] = "4";
    const QList<CardSourceRow> clients = TextRowsOf({"1;A;Pełna A;O1", "2;B;Pełna B;O2"}, k, 29);
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const CardImportOutcome r = ImportClientRows(clients, k);
            return test::SaveOutcome{r.ok, r.Message()};
        },
        {"klienci", "defs"});
    EXPECT_EQ(Count("klienci"), 2);
}

// The read of the cards in the firm broken off at every step of its rows: the import fails with the
// engine's text and writes nothing, where it took the cards it did not read for new ones (a second
// card of the code, a second client of the tax number).
TEST_P(CardImportTest, AReadOfTheCardsBrokenOffPartwayWritesNothing) {
    if (DM1->Dialect() != SqlDialect::SQLite) GTEST_SKIP() << "SQLite's progress handler breaks the read";
    CardImportChoice c = TextChoice(GoodsCells());
    const QList<CardSourceRow> goods = TextRowsOf({"E1;Pierwszy;23;1;0;4;", "E2;Drugi;23;1;0;4;",
                                                   "E3;Trzeci;23;1;0;4;"}, c, 31);
    ASSERT_TRUE(ImportGoodsRows(goods, c).ok);
    test::ExpectABrokenReadFails(
        "SELECT ID, Kod, Mag, Vat FROM " + Tab("towary"),
        [&] {
            const CardImportOutcome r = ImportGoodsRows(goods, c);
            return test::SaveOutcome{r.ok, r.Message()};
        },
        {"towary", "defs"});
    EXPECT_EQ(Count("towary"), 3);
    CardImportChoice k;
    k.text = true;
    for (const CardMapRow& m : ClientTextMap()) k.cells << m.preset;
    const QList<CardSourceRow> clients =
        TextRowsOf({"1234563218;A;Pełna A", "5260250274;B;Pełna B", "7740001454;C;Pełna C"}, k, 29);
    ASSERT_TRUE(ImportClientRows(clients, k).ok);
    test::ExpectABrokenReadFails(
        "SELECT ID, NIP, Alias FROM " + Tab("klienci"),
        [&] {
            const CardImportOutcome r = ImportClientRows(clients, k);
            return test::SaveOutcome{r.ok, r.Message()};
        },
        {"klienci", "defs"});
    EXPECT_EQ(Count("klienci"), 3);
}

INSTANTIATE_TEST_SUITE_P(Engines, CardImportTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela

namespace trovela {
namespace {

class ExchangeCardsTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"kontrah", "towar"});
    }
    static int Count(const char* table) {
        return QueryValue(QString("SELECT COUNT(*) FROM ") + Tab(table)).toInt();
    }
};

TEST_P(ExchangeCardsTest, RowsAreCutByTheirBoxesCheckedWholeAndAppendedAtomically) {
    EXPECT_EQ(SplitExchangeLine("a;b;;d", u';', 10), (QStringList{"a", "b", "", "d"}));
    EXPECT_EQ(SplitExchangeLine("a;b;", u';', 10), (QStringList{"a", "b"}));
    EXPECT_EQ(SplitExchangeLine("1;2;3;4", u';', 3), (QStringList{"1", "2", "3"}));
    // A quoted text with the separator in it is one field.
    EXPECT_EQ(SplitExchangeLine("K1;\"Kowalski; syn\";526;", u';', 10),
              (QStringList{"K1", "Kowalski; syn", "526"}));
    EXPECT_EQ(SplitExchangeLine("\"a;\"\"b\"\"\";c", u';', 1), (QStringList{"a;\"b\""}));
    ExchangeCardChoice c;  // clients: short name unticked, tax id ticked in column 2
    c.ticked = {false, true, true, false, false, true, false, false, false, false};
    c.columns = {"1", "3", "4", "0", "0", "2", "0", "0", "0", "0"};
    const QString longName(200, QChar(u'N'));
    const QList<CardSourceRow> rows =
        ExchangeTextRows({"x;123-45;" + longName + ";30-001-99", "", "y;;Bez NIP;"}, c);
    ASSERT_EQ(rows.size(), 2);
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const CardImportOutcome r = ImportExchangeCards(rows, c);
            return test::SaveOutcome{r.ok, r.Message()};
        },
        {"kontrah"});
    EXPECT_EQ(S(QueryValue("SELECT Aliask FROM " + Tab("kontrah") + " WHERE NIP = '123-45'").toString()), "123-45");
    EXPECT_EQ(QueryValue("SELECT Nazw FROM " + Tab("kontrah") + " WHERE NIP = '123-45'").toString().size(), 150);
    EXPECT_EQ(S(QueryValue("SELECT KodP FROM " + Tab("kontrah") + " WHERE NIP = '123-45'").toString()), "30-001");
    EXPECT_EQ(S(QueryValue("SELECT Aliask FROM " + Tab("kontrah") + " WHERE Nazw = 'Bez NIP'").toString()), "IMPORT");
    // Goods: a quantity of 3.456 kept as 3.46; a price that is no number names its row.
    ExchangeCardChoice g;
    g.goods = true;
    for (int k = 0; k < ExchangeGoodsFields; ++k) {
        g.ticked << true;
        g.columns << QString::number(k < 4 ? k + 1 : k == 6 ? 5 : k == 9 ? 6 : 0);
    }
    CardImportOutcome r = ImportExchangeCards(ExchangeTextRows({"K1;Klej;szt;;10;3,456", "K2;Zły;szt;23;x;1"}, g), g);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(S(r.problems.join("\n")), "Wiersz 2, kolumna nr 5 (Cena Netto): „x” nie jest liczbą");
    EXPECT_EQ(Count("towar"), 0);
    r = ImportExchangeCards(ExchangeTextRows({"K1;Klej;szt;;10;3,456"}, g), g);
    ASSERT_TRUE(r.ok) << S(r.Message());
    EXPECT_DOUBLE_EQ(QueryValue("SELECT STAN FROM " + Tab("towar")).toDouble(), 3.46);
    EXPECT_EQ(QueryValue("SELECT Vat FROM " + Tab("towar")).toInt(), 22);
    EXPECT_EQ(S(QueryValue("SELECT NVat FROM " + Tab("towar")).toString()), "22%");
    QString error;
    ASSERT_TRUE(ClearExchangeTable("towar", &error)) << S(error);
    EXPECT_EQ(ExchangeTableRows("towar"), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, ExchangeCardsTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
