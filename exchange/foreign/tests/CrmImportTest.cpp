// The customer-relations database on every engine (its tables on a second database of the
// engine, read by the statements the ODBC source is read with): every kind of row, cancelled
// rows left out, a rerun keeping the row's state, the clears behind the right and the question
// with the count, and the connection texts that typed names cannot change.
#include <gtest/gtest.h>

#include <QSqlQuery>

#include "core/Globals.h"
#include "core/Ini.h"
#include "core/Secrets.h"
#include "core/tests/SaveFaults.h"
#include "core/tests/ScriptedUi.h"
#include "exchange/foreign/CrmImport.h"
#include "exchange/foreign/tests/ForeignFixture.h"

namespace trovela {
namespace {

using test::S;

// SourceTable gets this list and Row builds its values in the same order, so the two must be given
// the same list.
const QStringList Firm = {"IDf", "Aliasf", "Nazf", "Nazf2", "Rod", "Ceg", "Ulicf", "Kodpf", "Miasf",
                          "T1f", "T2f", "Emaif", "NIP", "DZ", "Notat", "Ceg2", "Anul"};
const QStringList Person = {"ID", "Aliask", "IDf", "Imik", "Nazk", "Ulik", "Kodk", "Miak", "T1",
                            "T2", "Emai", "Klir", "Sta", "Spe", "Odd", "Ceg", "Oper", "Aliasf",
                            "Anul"};
const QStringList Tender = {"ID",   "Nr",   "Stat", "Ceg",  "Napr", "IDpr", "Nao",  "IDo",  "Nah",
                            "IDh",  "Naf",  "IDf",  "zIDf", "Dog",  "Dspc", "Dot",  "Dpy",  "Dum",
                            "Dzum", "DnPl", "DnDo", "Doo",  "Dpp",  "Dakc", "Forma", "Kryt", "Notat",
                            "WaUm", "StCen", "Prob", "WaPr", "ST01", "ST02", "Dal",  "Dza",  "Um",
                            "Ces",  "Nie",  "WW",   "WP",   "NrUm", "WazPr", "Anul"};
const QStringList Package = {"ID", "Nr", "Poz", "IDo", "Nazw", "IDt", "Nazt", "Gr", "Wart",
                             "Firm", "FiWy", "Nah", "IDh", "Ceg", "Flt", "Anul"};
QStringList Visit() {
    return {"IDw",  "IDo",   "IDu",   "IDf",   "Aliask", "Aliasf", "zID",  "Dwiz", "Dzap", "Ktor",
            "Czas", "Opis",  "Profi", "Ceg",   "Ulicf",  "Miasf",  "Klir", "Sta",  "Spe",  "Odd",
            "Kat",  "Pot",   "IDt",   "IDt2",  "IDt3",   "IDt4",   "Typa", "Typa2", "Typa3", "Typa4",
            "Prep", "Prep2", "Prep3", "Prep4", "Wska",   "Wska2",  "Wska3", "Wska4", "Datc", "Datnw",
            "Odgo", "Dogo",  "Frek",  "NA",    "IDpl",   "Ceg2",   "Cel",  "Aliaso", "Anul"};
}

// A column not named in `values` gets its own name with "1", so "Ulicf" holds "Ulicf1" and a check
// on the written row shows which source column fed it. Anul gets "N" instead, or the row might
// count as cancelled. A misspelt key in `values` is ignored without a word, and a column read as a
// number needs an explicit value.
QVariantList Row(const QStringList& columns, const QHash<QString, QVariant>& values) {
    QVariantList out;
    for (const QString& c : columns) out << values.value(c, c == "Anul" ? QVariant("N") : QVariant(c + "1"));
    return out;
}

class CrmImportTest : public test::ForeignTest {};

// Three companies cover the cases of the cancel mark: F1 has "N", F2 has "T" and F3 has NULL. F1
// and F2 already have a row in klienci, so the test shows both what an update changes and what it
// leaves.
TEST_P(CrmImportTest, CompaniesAndPersonsByTheirSourceKeys) {
    SourceTable("firm", Firm);
    SourceTable("klient", Person);
    if (HasFatalFailure()) return;
    SourceRow("firm", Row(Firm, {{"IDf", "F1"}, {"Aliasf", "ABC"}, {"Nazf", "O'Neil i \"syn\""}}));
    SourceRow("firm", Row(Firm, {{"IDf", "F2"}, {"Aliasf", "Anulowana"}, {"Anul", "T"}}));
    // NULL must count as not cancelled. A plain SQL comparison with 'T' would yield NULL here and
    // drop the row.
    SourceRow("firm", Row(Firm, {{"IDf", "F3"}, {"Aliasf", "BezZnaku"}, {"Anul", QVariant()}}));
    SourceRow("klient", Row(Person, {{"ID", "P1"}, {"IDf", "F1"}, {"Imik", "Jan"}}));
    // An earlier copy of F1 with its state, and one of the cancelled F2.
    ASSERT_EQ(InsertRow("klienci", {{"ID", "F1"}, {"Alias", "stary"}, {"Dni", 30}, {"Bank", "PKO"},
                                    {"Wers", 5}, {"Anul", "N"}, {"Akt", "N"}}), 1);
    ASSERT_EQ(InsertRow("klienci", {{"ID", "F2"}, {"Alias", "F2 stary"}, {"Anul", "N"}}), 1);
    CardImportOutcome r = ImportCrmTable(CrmKind::Companies);
    ASSERT_TRUE(r.ok) << S(r.Message());
    // F1 is the one update and F3 the one insert; the cancelled F2 appears in neither count.
    EXPECT_EQ(r.updated, 1);
    EXPECT_EQ(r.inserted, 1);
    EXPECT_EQ(S(Value("klienci", "Alias", "ID = 'F1'")), "ABC");
    // Both the apostrophe and the double quotes of the source name arrive as backticks.
    EXPECT_EQ(S(Value("klienci", "Nazw", "ID = 'F1'")), "O`Neil i `syn`");
    EXPECT_EQ(S(Value("klienci", "Ulic", "ID = 'F1'")), "Ulicf1");
    EXPECT_EQ(S(Value("klienci", "LastW", "ID = 'F1'")), "DZ1");
    EXPECT_EQ(S(Value("klienci", "Atry", "ID = 'F1'")), "A");
    // The update overwrites more than the source supplies: Bank "PKO" becomes empty and Dni 30
    // becomes 0, while Wers keeps its 5 and Akt goes from "N" to "T".
    EXPECT_EQ(S(Value("klienci", "Bank", "ID = 'F1'")), "");
    EXPECT_EQ(Number("klienci", "Dni", "ID = 'F1'"), 0);
    EXPECT_EQ(Number("klienci", "Wers", "ID = 'F1'"), 5);
    EXPECT_EQ(S(Value("klienci", "Akt", "ID = 'F1'")), "T");
    EXPECT_EQ(S(Value("klienci", "Rodz", "ID = 'F1'")), "o");
    // A cancelled source row is passed over; it neither updates nor cancels the copy made earlier.
    EXPECT_EQ(S(Value("klienci", "Alias", "ID = 'F2'")), "F2 stary");
    EXPECT_EQ(S(Value("klienci", "Alias", "ID = 'F3'")), "BezZnaku");
    EXPECT_EQ(Number("klienci", "Wers", "ID = 'F3'"), 0);

    r = ImportCrmTable(CrmKind::Persons);
    ASSERT_TRUE(r.ok) << S(r.Message());
    // The person's IDk is the company's source key, which is also the ID of the company's row in
    // klienci, so the two rows are linked.
    EXPECT_EQ(S(Value("osoby", "IDk", "ID = 'P1'")), "F1");
    EXPECT_EQ(S(Value("osoby", "Imie", "ID = 'P1'")), "Jan");
    EXPECT_EQ(S(Value("osoby", "Gro", "ID = 'P1'")), "Klir1");
    EXPECT_EQ(S(Value("osoby", "UZ", "ID = 'P1'")), "Oper1");
    // The written Aliask comes from the source's Aliasf, not from the source column that is also
    // called Aliask.
    EXPECT_EQ(S(Value("osoby", "Aliask", "ID = 'P1'")), "Aliasf1");
    EXPECT_EQ(S(Value("osoby", "Dom", "ID = 'P1'")), "N");
    ASSERT_TRUE(ImportCrmTable(CrmKind::Persons).ok);
    EXPECT_EQ(Count("osoby"), 1);
}

TEST_P(CrmImportTest, VisitsTendersAndPackages) {
    const QStringList visit = Visit();
    SourceTable("vWizyty", visit);
    SourceTable("Przet", Tender);
    SourceTable("PrzetPak", Package);
    if (HasFatalFailure()) return;
    // Czas and Frek are checked as numbers, so they can't be left to the default texts "Czas1" and
    // "Frek1".
    SourceRow("vWizyty", Row(visit, {{"IDw", "W1"}, {"Czas", "45"}, {"Frek", "2"}, {"Ceg", "Kowal"}}));
    // The amounts use a decimal comma: "1234,5" has to arrive as 1234.5 and "0,5" as 0.5.
    SourceRow("Przet", Row(Tender, {{"ID", "T1"}, {"Nr", "7"}, {"Stat", "A"}, {"Nie", "N"}, {"WaUm", "1234,5"}, {"WazPr", "0,5"}}));
    SourceRow("PrzetPak", Row(Package, {{"ID", "K1"}, {"Nr", "7"}, {"Gr", "grupa"}, {"Wart", "99,9"}}));
    CardImportOutcome r = ImportCrmTable(CrmKind::Visits);
    ASSERT_TRUE(r.ok) << S(r.Message());
    EXPECT_EQ(S(Value("wizyty", "Rodz", "IDw = 'W1'")), "w");
    // The source has a single field for the person, Ceg, and its text goes into both Imik and
    // Nazk.
    EXPECT_EQ(S(Value("wizyty", "Imik", "IDw = 'W1'")), "Kowal");
    EXPECT_EQ(S(Value("wizyty", "Nazk", "IDw = 'W1'")), "Kowal");
    EXPECT_EQ(S(Value("wizyty", "Ulic", "IDw = 'W1'")), "Ulicf1");
    // The list in Visit has no postal code column, so the written one is empty.
    EXPECT_EQ(S(Value("wizyty", "Kodp", "IDw = 'W1'")), "");
    EXPECT_EQ(S(Value("wizyty", "UZ", "IDw = 'W1'")), "Aliaso1");
    EXPECT_EQ(Number("wizyty", "Czas", "IDw = 'W1'"), 45);
    EXPECT_EQ(Number("wizyty", "Frek", "IDw = 'W1'"), 2);
    ASSERT_TRUE(ImportCrmTable(CrmKind::Visits).ok);
    EXPECT_EQ(Count("wizyty"), 1);
    r = ImportCrmTable(CrmKind::Tenders);
    ASSERT_TRUE(r.ok) << S(r.Message());
    EXPECT_EQ(Number("przet", "Nr", "ID = 'T1'"), 7);
    EXPECT_DOUBLE_EQ(Number("przet", "WaUm", "ID = 'T1'"), 1234.5);
    EXPECT_DOUBLE_EQ(Number("przet", "WazPr", "ID = 'T1'"), 0.5);
    EXPECT_EQ(S(Value("przet", "Kryt", "ID = 'T1'")), "Kryt1");
    r = ImportCrmTable(CrmKind::TenderPackages);
    ASSERT_TRUE(r.ok) << S(r.Message());
    EXPECT_EQ(S(Value("przetpak", "GR", "ID = 'K1'")), "grupa");
    EXPECT_DOUBLE_EQ(Number("przetpak", "Wart", "ID = 'K1'"), 99.9);
    EXPECT_EQ(S(Value("przetpak", "Akt", "ID = 'K1'")), "T");
}

TEST_P(CrmImportTest, AWrongSourceOrRowWritesNothing) {
    // Keeps IDf to Rod and the cancel mark. The refusal must name a column that is absent, here
    // Ulicf.
    SourceTable("firm", Firm.mid(0, 5) << "Anul");  // no Ulicf and the rest
    SourceTable("klient", Person);
    if (HasFatalFailure()) return;
    CardImportOutcome r = ImportCrmTable(CrmKind::Companies);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.Message().contains("Ulicf")) << S(r.Message());
    // A value wider than its column: named, nothing written.
    SourceRow("klient", Row(Person, {{"ID", "P1"}}));
    // P1 is a good row and comes first, so the count of 0 below proves that the good row isn't
    // kept when a later one is refused.
    SourceRow("klient", Row(Person, {{"ID", "P2"}, {"Imik", QString("x").repeated(120)}}));
    r = ImportCrmTable(CrmKind::Persons);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.Message().contains("Wiersz 2")) << S(r.Message());
    EXPECT_EQ(Count("osoby"), 0);
    // A source table missing altogether.
    r = ImportCrmTable(CrmKind::Visits);
    // This test made no vWizyty. The failure must still come back with a message, not as an empty
    // import.
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.Message().isEmpty());
}

TEST_P(CrmImportTest, BrokenAtEveryStatementWritesNothing) {
    SourceTable("firm", Firm);
    if (HasFatalFailure()) return;
    SourceRow("firm", Row(Firm, {{"IDf", "F1"}}));
    SourceRow("firm", Row(Firm, {{"IDf", "F2"}}));
    // F1 is in klienci already and F2 is not, so the import being broken goes through an update as
    // well as an insert.
    ASSERT_EQ(InsertRow("klienci", {{"ID", "F1"}, {"Alias", "stary"}, {"Anul", "N"}}), 1);
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const CardImportOutcome r = ImportCrmTable(CrmKind::Companies);
            return test::SaveOutcome{r.ok, r.Message()};
        },
        {"klienci"});
}

TEST_P(CrmImportTest, ClearsNeedTheRightAndAQuestionWithTheCount) {
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(InsertRow("klienci", {{"ID", "K" + QString::number(i)}, {"Anul", "N"}}), 1);
    QString error;
    RightKL3 = "N";
    EXPECT_FALSE(ClearCrmTable("klienci", &error));
    EXPECT_TRUE(error.contains("uprawnień")) << S(error);
    // The right is checked before the question: without it the user isn't asked at all.
    EXPECT_TRUE(test::TestUi().questions.isEmpty());
    RightKL3 = "T";
    test::TestUi().Answer({mrNo});
    EXPECT_FALSE(ClearCrmTable("klienci", &error));
    // Answering No gives false with an empty error, which is how a caller tells a change of mind
    // from a refusal or a failure. It also shows that the earlier text about the right was taken
    // out.
    EXPECT_TRUE(error.isEmpty());
    ASSERT_EQ(test::TestUi().questions.size(), 1);
    EXPECT_TRUE(test::TestUi().questions[0].startsWith("Usunąć wszystkich klientów z kartoteki ?"));
    // The count in the question matches the three rows inserted at the start.
    EXPECT_TRUE(test::TestUi().questions[0].contains("Zostanie usuniętych pozycji: 3"));
    EXPECT_EQ(Count("klienci"), 3);
    test::TestUi().Answer({mrYes});
    EXPECT_TRUE(ClearCrmTable("klienci", &error)) << S(error);
    EXPECT_EQ(Count("klienci"), 0);
    // A failed removal says so.
    test::TestUi().Answer({mrYes});
    test::FailStatementAt(2);
    EXPECT_FALSE(ClearCrmTable("osoby", &error));
    test::FailStatementAt(0);
    EXPECT_FALSE(error.isEmpty());
    // towary isn't a table this function clears. The call is refused with the fault switched off
    // and no answer prepared.
    EXPECT_FALSE(ClearCrmTable("towary", &error));
}

INSTANTIATE_TEST_SUITE_P(Engines, CrmImportTest, test::AllEngines(), test::EngineNamer());

TEST(CrmConnection, TypedNamesNeverChangeTheConnection) {
    // In a connection text ";" begins a new setting, "=" gives it a value and "}" ends a quoted
    // one, so names with these are refused, as are empty and blank names. A blank inside a name,
    // as in "CRM Raport", is accepted.
    for (const char* bad : {"crm;UID=root", "crm}", "x=y", "", " ", "a;DRIVER={SQLite3}"})
        EXPECT_FALSE(IsPlainSourceName(QString::fromUtf8(bad))) << bad;
    for (const char* good : {"crm", "CRM Raport", "baza_1.2-x"}) EXPECT_TRUE(IsPlainSourceName(good)) << good;
    ConnectionSettings s;
    QString error;
    // A server may name an instance after a backslash. The password is full of the signs refused
    // in names, which is allowed because it stays out of the connection text.
    ASSERT_TRUE(WaproConnection("srv-1\\WAPRO", "WAPRO_2024", "sa", "p;w=d}", &s, &error)) << S(error);
    EXPECT_EQ(S(s.database), "DRIVER={FreeTDS};SERVER=srv-1\\WAPRO;DATABASE=WAPRO_2024");
    EXPECT_EQ(S(s.password), "p;w=d}");  // given to the driver apart, never in the text
    EXPECT_EQ(S(s.kind), "MSDSN");
    // Stricter than the source names above: a server or database name with a blank inside is
    // refused too.
    for (const char* server : {"srv;UID=x", "srv}", "", "a b"})
        EXPECT_FALSE(WaproConnection(server, "db", "sa", "", &s, &error)) << server;
    for (const char* db : {"db;Trusted_Connection=yes", "x y", ""})
        EXPECT_FALSE(WaproConnection("srv", db, "sa", "", &s, &error)) << db;
}

}  // namespace
}  // namespace trovela
