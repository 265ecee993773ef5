// The bounds of what a save may write: the columns' types from the schema, real dates, finite
// numbers; the number fields of the form kit; and the row helpers refusing a row out of bounds with
// the same Polish message on every engine, before the engine sees it.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <cmath>
#include <limits>

#include "core/ColumnBounds.h"
#include "core/Db.h"
#include "core/Globals.h"
#include "core/Values.h"
#include "core/forms/NumberField.h"
#include "core/forms/NumberFieldRange.h"
#include "core/tests/TestDb.h"

namespace trovela {
namespace {

using test::EngineTest;

// Checks the bounds at three levels that have to agree: the functions that answer with a message
// for a value, a date or a row, the hints of entry fields, and inserts and updates on a real
// table. An empty message means the value is taken, and refusals are compared by their full text.
// The first three tests open no database; the fixture below creates the towary table on the engine
// under test and reads the same messages from LastExecError. Limits are probed from both sides,
// such as 255 and 256 characters.
const double kInf = std::numeric_limits<double>::infinity();
// Shared end of the range messages for floating-point columns, so a change of that bound or its
// wording is made once for both tables of cases.
const QString kRange = "(od -999 999 999 999,999 do 999 999 999 999,999)";

// Comparing as std::string lets a failed check print the Polish text readably.
std::string S(const QString& s) { return s.toStdString(); }

// The message names a field by its label, not its column: CN is reported as "Cena netto". Table
// and column names match in any letter case, as TOWARY.KOD shows.
TEST(ColumnBounds, ValuesAreCheckedByTheirColumnsTypes) {
    struct Case {
        const char* table;
        const char* column;
        QVariant value;
        QString problem;  // "" taken
    };
    // The letter takes two bytes in UTF-8, so 255 of them make 510 bytes: a check counting bytes
    // would wrongly refuse this name.
    const QString name255(255, QChar(u'ż')), name10k(10000, QChar(u'N'));
    // The Kod of 25 letters and 25 emoji is 50 characters but 75 UTF-16 units, so QString's own
    // size would overstate it. NaN and both infinities are "not a correct number", while a finite
    // value too big for its column gets the range message. Numbers given as text are judged too,
    // with a decimal comma accepted.
    const Case cases[] = {
        // text columns: their size in characters (a character outside the basic plane is one)
        {"towary", "Nazw", name255, ""},
        {"towary", "Nazw", name255 + "x", "Za długi tekst w polu \"Nazwa\": 256 znaków, najwyżej 255"},
        {"towary", "Nazw", name10k, "Za długi tekst w polu \"Nazwa\": 10000 znaków, najwyżej 255"},
        {"towary", "Kod", QString(50, QChar(u'K')), ""},
        {"towary", "Kod", QString(51, QChar(u'K')), "Za długi tekst w polu \"Kod\": 51 znaków, najwyżej 50"},
        {"towary", "Kod", QString(25, QChar(u'K')) + QString::fromUcs4(U"\U0001F600").repeated(25), ""},
        {"TOWARY", "KOD", QString(51, QChar(u'K')), "Za długi tekst w polu \"Kod\": 51 znaków, najwyżej 50"},
        // long texts: no bound
        {"towary", "Opis", QString(100000, QChar(u'o')), ""},
        // whole numbers: the 32-bit range
        {"towary", "stVAT", 2147483647, ""},
        {"towary", "stVAT", qint64(2147483648LL),
         "Liczba w polu \"stVAT\" jest poza zakresem (od -2 147 483 648 do 2 147 483 647)"},
        {"towary", "stVAT", qint64(-2147483648LL), ""},
        {"towary", "stVAT", qint64(-2147483649LL),
         "Liczba w polu \"stVAT\" jest poza zakresem (od -2 147 483 648 do 2 147 483 647)"},
        {"towary", "stVAT", 1e21, "Liczba w polu \"stVAT\" jest poza zakresem (od -2 147 483 648 do 2 147 483 647)"},
        {"towary", "stVAT", std::nan(""), "W polu \"stVAT\" nie ma poprawnej liczby"},
        // floating point: finite, within ±MaxStoredNumber
        {"towary", "STAN", MaxStoredNumber, ""},
        {"towary", "STAN", -MaxStoredNumber, ""},
        {"towary", "STAN", 1e12, "Liczba w polu \"Stan\" jest poza zakresem " + kRange},
        {"spec", "il", 1e15, "Liczba w polu \"Ilość\" jest poza zakresem " + kRange},
        {"spec", "CN", 1e21, "Liczba w polu \"Cena netto\" jest poza zakresem " + kRange},
        {"spec", "il", std::nan(""), "W polu \"Ilość\" nie ma poprawnej liczby"},
        {"spec", "il", kInf, "W polu \"Ilość\" nie ma poprawnej liczby"},
        {"spec", "il", -kInf, "W polu \"Ilość\" nie ma poprawnej liczby"},
        {"spec", "il", QString("nan"), "W polu \"Ilość\" nie ma poprawnej liczby"},
        {"spec", "il", QString("999999999999999999999"), "Liczba w polu \"Ilość\" jest poza zakresem " + kRange},
        {"spec", "il", QString("12,5"), ""},
        // Null is no value
        {"spec", "il", QVariant(), ""},
        // a table or column outside the schema: only the number itself
        {"probe", "x", QString(100000, QChar(u'x')), ""},
        {"probe", "x", std::nan(""), "W polu \"x\" nie ma poprawnej liczby"},
        {"towary", "NieMa", 1e15, "Liczba w polu \"NieMa\" jest poza zakresem " + kRange},
    };
    for (const Case& c : cases) {
        // The value is cut to 30 characters, or the texts of 100 000 would flood the trace.
        SCOPED_TRACE(std::string(c.table) + "." + c.column + " " + S(c.value.toString().left(30)));
        EXPECT_EQ(S(ColumnValueProblem(c.table, c.column, c.value)), S(c.problem));
    }
    // The price of 1e15 comes before the overlong Kod, and its message is the one returned: a row
    // reports a single problem.
    EXPECT_EQ(S(RowValuesProblem("spec", {{"Kod", QString("A")}, {"il", 2.0}, {"CN", 1e15}, {"Kod", name10k}})),
              S("Liczba w polu \"Cena netto\" jest poza zakresem " + kRange));
    EXPECT_TRUE(RowValuesProblem("spec", {{"Kod", QString("A")}, {"il", 2.0}}).isEmpty());
}

// Days and months may lack the leading zero, and the ISO and eight-digit forms are read as well.
// 1900 is no leap year but 2000 is, being divisible by 400. 01.01.1899 exists in the calendar and
// is still refused, so being real is not enough.
TEST(ColumnBounds, OnlyRealDatesAreTaken) {
    const struct {
        QString text;
        bool real;
    } cases[] = {
        {"31.02.2026", false}, {"29.02.2024", true}, {"29.02.2025", false}, {"29.02.2000", true},
        {"29.02.1900", false}, {"31.12.2026", true}, {"32.01.2026", false}, {"00.01.2026", false},
        {"1.3.2026", true},    {"2026-03-01", true}, {"20260231", false},   {"20240229", true},
        {"31.04.2026", false}, {"01.13.2026", false}, {"01.01.1899", false}, {"abc", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(S(c.text));
        EXPECT_EQ(ParseDateText(c.text).has_value(), c.real);
    }
    // The loop proves only that a value came back; this proves the day, month and year landed in
    // their places.
    EXPECT_EQ(*ParseDateText("29.02.2024"), QDate(2024, 2, 29));
    // A QDate built from 31 February is merely invalid and keeps no day to show, so this message
    // ends at the field's name.
    EXPECT_EQ(S(DateProblem(QDate(2026, 2, 31), "Data wystawienia")), "Niepoprawna data w polu \"Data wystawienia\"");
    EXPECT_EQ(S(DateProblem(QDate(2025, 2, 29), "Data")), "Niepoprawna data w polu \"Data\"");
    EXPECT_TRUE(DateProblem(QDate(2024, 2, 29), "Data").isEmpty());
    // Stored text still has its characters to show: eight digits are turned round, 20260231 to
    // 31.02.2026, and anything else is quoted as it stands.
    EXPECT_EQ(S(StoredDateProblem("20260231", "Data")), "Niepoprawna data w polu \"Data\": 31.02.2026");
    EXPECT_EQ(S(StoredDateProblem("2026ab01", "Data")), "Niepoprawna data w polu \"Data\": 2026ab01");
    EXPECT_TRUE(StoredDateProblem("20240229", "Data").isEmpty());
    // A time may follow the date, here 12:00:00 after the first eight digits.
    EXPECT_TRUE(StoredDateProblem("20240229120000", "Data").isEmpty());
    EXPECT_TRUE(StoredDateProblem("", "Data").isEmpty());
}

TEST(ColumnBounds, NumberFieldsTakeOnlyWhatTheirColumnKeeps) {
    EXPECT_EQ(S(NumberHint("999999999999999999999")), NumberFieldHint);
    // Just 0,001 above the largest number taken, which is the next case.
    EXPECT_EQ(S(NumberHint("1 000 000 000 000")), NumberFieldHint);
    EXPECT_TRUE(NumberHint("999 999 999 999,999").isEmpty());
    EXPECT_TRUE(NumberHint("2147483647", true).isEmpty());
    // The hint groups digits with ThousandsSeparator, so the expected text is built from the same
    // constant instead of plain spaces.
    const auto grouped = [](QString t) { return t.replace(u' ', ThousandsSeparator); };
    EXPECT_EQ(S(NumberHint("2147483648", true)),
              S("Należy wprowadzić liczbę od " + grouped("-2 147 483 648") + " do " + grouped("2 147 483 647")));
    // A whole number this far out gets the general hint, not the one quoting the 32-bit range as
    // for 2147483648 above.
    EXPECT_EQ(S(NumberHint("999999999999999999999", true)), WholeNumberFieldHint);
    // A field narrowed to its own range.
    QLineEdit e;
    MakeNumberField(&e);
    // Both ends belong to the range: 100 passes below and 100,01 does not.
    SetNumberFieldRange(&e, 0, 100);
    e.setText("100");
    EXPECT_TRUE(NumberCheck(&e).hint().isEmpty());
    EXPECT_TRUE(CheckNumberFields({&e}));
    e.setText("100,01");
    EXPECT_EQ(S(NumberCheck(&e).hint()), "Należy wprowadzić liczbę od 0 do 100");
    EXPECT_FALSE(CheckNumberFields({&e}));
    e.setText("-1");
    EXPECT_FALSE(CheckNumberFields({&e}));
    QLineEdit w;
    MakeNumberField(&w, true);
    w.setText("2 147 483 648");
    EXPECT_FALSE(CheckNumberFields({&w}));
    w.setText("2 147 483 647");
    EXPECT_TRUE(CheckNumberFields({&w}));
}

// The row helpers on each engine: a row out of bounds is refused with the Polish message (never the
// engine's own "Data too long", never a NaN kept as 0), nothing is written and an open transaction
// is doomed; the columns' own limits round-trip.
class ColumnBoundsDbTest : public EngineTest {
  protected:
    // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
    // tested here before tables are created.
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"towary"});
    }
    qint64 Rows() { return QueryValue("SELECT COUNT(*) FROM " + Tab("towary")).toLongLong(); }
};

TEST_P(ColumnBoundsDbTest, RowsOutOfBoundsAreRefusedAlikeOnEveryEngine) {
    const QString max255(255, QChar(u'ż'));
    // Each bounded value sits exactly at its limit, which shows that the check refuses nothing the
    // engine can keep.
    ASSERT_EQ(InsertRow("towary", {{"ID", QString("T1")}, {"Kod", QString(50, QChar(u'K'))}, {"Nazw", max255},
                                   {"stVAT", 2147483647}, {"STAN", MaxStoredNumber}, {"Anul", QString("N")}}),
              1)
        << S(LastExecError);
    TDataSet ds;
    ASSERT_TRUE(OpenQuery(ds, "SELECT Nazw, stVAT, STAN FROM " + Tab("towary") + " WHERE ID = 'T1'"));
    ASSERT_FALSE(ds.Eof());
    EXPECT_EQ(ds.Str("Nazw"), max255);
    EXPECT_EQ(ds.Int("stVAT"), 2147483647);
    // Doubles of this size lie about 0.00012 apart, so the tolerance allows a few steps of
    // rounding in the engine but not a changed thousandth.
    EXPECT_NEAR(ds.Float("STAN"), MaxStoredNumber, 1e-3);
    ds.Close();

    const struct {
        const char* column;
        QVariant value;
        QString problem;
    } hostile[] = {
        {"Nazw", QString(10000, QChar(u'N')), "Za długi tekst w polu \"Nazwa\": 10000 znaków, najwyżej 255"},
        {"Nazw", max255 + "x", "Za długi tekst w polu \"Nazwa\": 256 znaków, najwyżej 255"},
        {"stVAT", qint64(2147483648LL), "Liczba w polu \"stVAT\" jest poza zakresem (od -2 147 483 648 do 2 147 483 647)"},
        {"STAN", 1e12, "Liczba w polu \"Stan\" jest poza zakresem " + kRange},
        {"STAN", 1e21, "Liczba w polu \"Stan\" jest poza zakresem " + kRange},
        {"CN1", std::nan(""), "W polu \"Cena netto 1\" nie ma poprawnej liczby"},
        {"CN1", kInf, "W polu \"Cena netto 1\" nie ma poprawnej liczby"},
    };
    for (const auto& h : hostile) {
        SCOPED_TRACE(std::string(h.column) + " " + S(h.value.toString().left(20)));
        // Cleared before each call, so that a message left by the previous one cannot satisfy the
        // comparison.
        LastExecError.clear();
        EXPECT_EQ(InsertRow("towary", {{"ID", QString("T2")}, {"Kod", QString("B")}, {h.column, h.value}}), 0);
        EXPECT_EQ(S(LastExecError), S(h.problem));
        EXPECT_EQ(Rows(), 1);
        LastExecError.clear();
        // Aimed at the existing T1, so the 0 means a refusal and not a row that was not found. The
        // final query confirms T1 kept its values.
        EXPECT_EQ(UpdateRowById("towary", {{h.column, h.value}}, "T1"), 0);
        EXPECT_EQ(S(LastExecError), S(h.problem));
        // Inside a transaction the refusal dooms the whole.
        {
            Transaction tx;
            ASSERT_TRUE(tx.Started());
            // A valid row goes in first, so there is something to lose: were the transaction kept
            // despite the later refusal, T3 would raise the count to 2.
            ASSERT_EQ(InsertRow("towary", {{"ID", QString("T3")}, {"Kod", QString("C")}}), 1);
            EXPECT_EQ(UpdateRows("towary", {{h.column, h.value}}, "ID = ?", {QString("T3")}), 0);
            // The caller may overlook the 0 from the update; the failed Commit is what stops half
            // of the work from being kept.
            EXPECT_FALSE(tx.Commit());
        }
        // Counted after tx has left its scope, when its rollback is complete. T3 must be gone also
        // because the next case inserts the same ID.
        EXPECT_EQ(Rows(), 1);
    }
    ASSERT_TRUE(OpenQuery(ds, "SELECT Nazw, STAN FROM " + Tab("towary") + " WHERE ID = 'T1'"));
    ASSERT_FALSE(ds.Eof());
    EXPECT_EQ(ds.Str("Nazw"), max255);
    EXPECT_NEAR(ds.Float("STAN"), MaxStoredNumber, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Engines, ColumnBoundsDbTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
