/*
 * Builds an older database on the second connection of DM1 and fills it with a small set of linked
 * rows for the imports to read. An OlderDatabase has to be open before the builders, inserts and
 * listings run, because they reach the database through connection 2. The tables and their stored
 * version come first, then the rows, each through OlderInsert. Failed checks are gtest fatal
 * assertions, which leave only the helper they stand in, so a caller that goes on to depend on the
 * result has to test HasFatalFailure itself.
 */
#include "exchange/migration/tests/MigrationFixture.h"

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlRecord>

#include "core/Globals.h"
#include "exchange/migration/LegacySchema.h"

namespace trovela::test {

// Failure is reported through Ok(), which stays false if either the database cannot be made or the
// second connection cannot be opened. Reason() stays empty when DM1 is null, since Reopen then
// returns before anything can write it.
OlderDatabase::OlderDatabase(Engine e) {
    db_ = std::make_unique<FreshDatabase>(e);
    if (!db_->Ok()) {
        reason_ = db_->Reason();
        return;
    }
    ok_ = Reopen();
}

OlderDatabase::~OlderDatabase() {
    // The connection is closed before the database it points to is released. DM1 is tested because
    // it may already be gone at this point.
    if (DM1) DM1->CloseSecond();
    db_.reset();
}

bool OlderDatabase::Reopen() {
    if (!DM1) return false;
    // An open second connection is accepted as it is, without checking which database it points
    // to. Close the earlier one before making another OlderDatabase, or the new object works on
    // the old data.
    if (DM1->Db2().isOpen()) return true;
    if (!DM1->OpenSecond(db_->Settings(), &reason_)) return false;
    return true;
}

void BuildOlderDatabase(int version) {
    QString error;
    ASSERT_TRUE(CreateLegacyBaseTables(2, &error)) << error.toStdString();
    // The stored version lives in konfigl.N2, and the upgrade below starts from this 70. ExecSql
    // gives the number of rows written, hence the comparison with 1.
    ASSERT_EQ(ExecSql("INSERT INTO konfigl (ID, N2) VALUES ('K1', 70)", {}, 2), 1)
        << LastExecError.toStdString();
    LegacyUpgradeReport report;
    ASSERT_TRUE(UpgradeLegacyDatabase(70, {}, &report, 2, version)) << report.error.toStdString();
    // Not every step stores its number, so the version read back can be lower than the one asked
    // for. If step 300 did not store and 290 did, asking for 300 would expect 290. The last match
    // wins, which relies on the step table being in ascending order.
    int last = 0;
    for (const LegacyStep& s : LegacySteps())
        if (s.number <= version && s.storesVersion) last = s.number;
    ASSERT_EQ(ReadLegacyVersion(2), last);
}

void BuildOlderFirm(OlderDatabase& older) {
    CreateTestTables(older.Database(), 2, "older firm", [] {
        BuildOlderDatabase();
        // A fatal assertion in BuildOlderDatabase returns only from that function, so without this
        // check the rows would be inserted into tables that may not exist.
        if (::testing::Test::HasFatalFailure()) return;
        FillOlderFirm();
    });
}

// Columns, marks and parameters grow in the same loop, so the nth mark belongs to the nth column:
// ID and N2 for konfigl give "INSERT INTO konfigl (ID, N2) VALUES (?, ?)". Table and column names
// go into the text unquoted, so pass plain literals; values are bound, and a name such as O'Brien
// needs no escaping.
void OlderInsert(const QString& table, const Row& values) {
    QStringList cols, marks;
    QVariantList params;
    for (const auto& [c, v] : values) {
        cols << c;
        marks << "?";
        params << v;
    }
    const QString sql = "INSERT INTO " + table.toLower() + " (" + cols.join(", ") + ") VALUES (" +
                        marks.join(", ") + ")";
    ASSERT_EQ(ExecSql(sql, params, 2), 1) << sql.toStdString() << ": "
                                           << LastExecError.toStdString();
}

QStringList OlderColumns(const QString& table) {
    QStringList out;
    // Qt returns an empty record for an unknown table, so a misspelt name gives an empty list and
    // not an error.
    const QSqlRecord r = DM1->Db2().record(table.toLower());
    for (int i = 0; i < r.count(); ++i) out << r.fieldName(i).toLower();
    out.sort();
    return out;
}

QStringList OlderTables() {
    QStringList out;
    for (const QString& t : DM1->Db2().tables()) out << t.toLower();
    // Sorting comes after lowering the case; otherwise capital letters would sort before small
    // ones and the order would depend on how an engine reports names.
    out.sort();
    return out;
}

void CreateImportTargetTables() {
    // These names differ from the older ones: client KL.1 is inserted into kontrah and read back
    // from klienci, line SP.3 moves from faktspec to spec, and reservation RZ.1 from rezerw to
    // dok. An import that writes a further table needs it added here.
    CreateFirmTestTables({"klienci", "towary", "grd", "defs", "uzyt", "faktury", "spec", "dok",
                          "zakupy", "fakturycyk", "zams", "zamsy", "przelewy", "osoby"});
}

namespace {
// Appends three common column values without looking for them in the row. MariaDB refuses a column
// named twice, so a row that needs another value for one of them, such as KL.1 with Wers 3, lists
// all three itself.
Row Live(Row r) {
    r << std::pair<QString, QVariant>("Anul", "N") << std::pair<QString, QVariant>("Akt", "T")
      << std::pair<QString, QVariant>("Wers", 0);
    return r;
}
}  // namespace

// Rows are linked only by the values written here, so an ID has to be changed wherever it is used.
// A failed insert ends OlderInsert alone; the later rows are still tried.
void FillOlderFirm() {
    OlderInsert("firma", {{"ID", "F1"}, {"Alias", "Firma A-B 2"}, {"Nazw", "Firma AB"},
                          {"Nazw2", "Spółka"}, {"Ul", "Długa 5"}, {"KodP", "00-950"},
                          {"Mias", "Warszawa"}, {"NIP", "5260250995"}, {"Regon", "012345678"},
                          {"t1", "22 111"}, {"mail", "biuro@firma.pl"}, {"bank", "PKO"},
                          {"nrkon", "11 1020"}, {"Upo", "biuro"}, {"Hpo", "pocztowe"},
                          {"Spo", "smtp.firma.pl"}, {"Apo", "T"}, {"Adrpo", "biuro@firma.pl"},
                          {"ODUl", "Krótka 1"}, {"NIPpref", "PL"}, {"MiasW", "Radom"}});
    OlderInsert("defs", Live({{"ID", "CS1"}, {"Pole", "CS"}, {"Nazw", "Detaliczna"}}));
    // Client KL.1 refers to this entry by its text, Hurtowa, and the full-run test expects that
    // text to become 2 in klienci.
    OlderInsert("defs", Live({{"ID", "CS2"}, {"Pole", "CS"}, {"Nazw", "Hurtowa"}}));
    OlderInsert("defs", Live({{"ID", "KB1"}, {"Pole", "KB"}, {"Nazw", "PKO BP"},
                              {"Nazw2", "12 1020 0000"}}));
    OlderInsert("defs", Live({{"ID", "SV9"}, {"Pole", "SV"}, {"Nazw", "9%"}, {"N1", 9}}));
    OlderInsert("defs", Live({{"ID", "GT1"}, {"Pole", "GT"}, {"Nazw", "Narzędzia"},
                              {"Nazw3", "x"}, {"N1", 2}, {"F1", 1.5}}));
    OlderInsert("kontrah",
                {{"ID", "KL.1"}, {"Aliask", "ABC"}, {"Nazw", "ABC Sp. z o.o."},
                 {"Nazw2", "O'Brien"}, {"Ul", "Polna 1"}, {"KodP", "00-001"},
                 {"Mias", "Warszawa"}, {"NIP", "1234563218"}, {"NIPpref", "PL"},
                 {"MiasK", "Kraków"}, {"Cen", "Hurtowa"}, {"Hasl", "sekret"}, {"Dni", 14},
                 {"Rab", 5}, {"GK", "Stali"}, {"Akt", "N"}, {"Anul", "N"}, {"Wers", 3}});
    OlderInsert("kontrah", Live({{"ID", "KL.2"}, {"Aliask", "XYZ"}, {"Nazw", "XYZ"},
                                 {"Ul", "Leśna 2"}, {"KodP", "30-001"}, {"Mias", "Kraków"},
                                 {"NIP", "7770001122"}, {"NIPpref", "PL"}, {"Cen", ""}}));
    OlderInsert("kontrah", {{"ID", "KL.3"}, {"Aliask", "OLD"}, {"Nazw", "Usunięty"},
                            {"Anul", "T"}, {"Akt", "T"}, {"Wers", 0}});
    OlderInsert("towar", Live({{"ID", "TW.1"}, {"Kod", "MLOTEK"}, {"Nazw", "Młotek"},
                               {"Vat", 23}, {"NVat", "23%"}, {"JM", "szt"}, {"CN1", 10},
                               {"CB1", 12.3}, {"BO", 5}, {"STAN", 7}, {"Typ", "T"},
                               {"MAG", "1"}, {"Rez", 3}}));
    OlderInsert("struk", {{"ID", "GR.1"}, {"IDd", ""}, {"Typ", "GT"}, {"Nr", 1},
                          {"Nazw", "Narzędzia"}, {"Akt", "N"}, {"Anul", "N"}, {"Wers", 2}});
    OlderInsert("uzyt", Live({{"ID", "US.1"}, {"Alias", "admin"}, {"Hasl", "tajne1"},
                              {"UP", "5"}, {"Prawa", "<TowU>T</TowU>"}, {"NA", "A"}}));
    // This password is two control characters, unlike the readable one of US.1. The full-run test
    // expects jan, and not admin, to be named as needing a new password.
    OlderInsert("uzyt", Live({{"ID", "US.2"}, {"Alias", "jan"}, {"Hasl", QString("\x01\x02")},
                              {"UP", "X"}, {"NA", "A"}}));
    // A VAT invoice of one line and a receipt of one line whose name comes from the client card.
    OlderInsert("fakt", Live({{"IDf", "FA.1"}, {"Typ", "VAT"}, {"IDplat", "KL.1"},
                              {"Alias", "ABC"}, {"Nr", 1}, {"Rej", "FV"}, {"Rok", "2009"},
                              {"Mc", "03"}, {"NrR", "FV/1/2009/03"}, {"DWys", "20090315"},
                              {"N2", 100}, {"V2", 23}, {"V3", 23}, {"Wart", 123},
                              {"kNazw", "<1>ABC Sp. z o.o.</1><2>Oddział</2>"},
                              {"kMias", "Warszawa"}, {"Dplat", "20090320"}}));
    // Alias is empty here, so the client can be found only through IDplat: KL.2, whose alias is
    // XYZ. The full-run test expects XYZ on line SP.3.
    OlderInsert("fakt", Live({{"IDf", "PA.1"}, {"Typ", "PAR"}, {"IDplat", "KL.2"},
                              {"Alias", ""}, {"Nr", 1}, {"Rej", "PA"}, {"NrR", "PA/1/2009"},
                              {"N2", 20}, {"V2", 4.6}, {"V3", 4.6}, {"Wart", 24.6},
                              {"kNazw", "<2>Klient detaliczny</2>"}}));
    // The line agrees with its invoice: 2 at 50 is the net 100, and 2 at 61.5 is the total 123.
    OlderInsert("faktspec", Live({{"ID", "SP.1"}, {"IDf", "FA.1"}, {"TypD", "VAT"}, {"Poz", 1},
                                  {"Kod", "MLOTEK"}, {"Nazw", "Młotek"}, {"il", 2}, {"CN", 50},
                                  {"CB", 61.5}, {"Cena", 50}, {"VAT", 23}, {"NVat", "23%"},
                                  {"Mag", "2"}}));
    OlderInsert("faktspec", Live({{"ID", "SP.3"}, {"IDf", "PA.1"}, {"TypD", "PAR"}, {"Poz", 1},
                                  {"Kod", "MLOTEK"}, {"il", 2}, {"CN", 10}, {"CB", 12.3},
                                  {"Cena", 12.3}, {"VAT", 23}, {"NVat", "23%"}}));
    // Lines of warehouse documents and purchases share faktspec with invoice lines, told apart by
    // TypD. Here 10 plus 22% is 12.2, the Wart of WZ.1; in the next row 100 plus 7% is 107, the
    // KwFak of ZA.1.
    OlderInsert("faktspec", Live({{"ID", "SP.4"}, {"IDf", "WZ.1"}, {"TypD", "WZ"}, {"Poz", 1},
                                  {"il", 1}, {"CN", 10}, {"CB", 12.2}, {"Cena", 10},
                                  {"VAT", 22}, {"NVat", "22%"}}));
    OlderInsert("faktspec", Live({{"ID", "SP.5"}, {"IDf", "ZA.1"}, {"TypD", "ZAK"}, {"Poz", 1},
                                  {"il", 1}, {"CN", 100}, {"CB", 107}, {"Cena", 100},
                                  {"VAT", 7}, {"NVat", "7%"}}));
    // This line has no invoice, as no fakt row is called FA.X, and it is marked Anul T.
    OlderInsert("faktspec", {{"ID", "SP.6"}, {"IDf", "FA.X"}, {"TypD", "VAT"}, {"Poz", 1},
                             {"il", 1}, {"VAT", 5}, {"NVat", "5%"}, {"Anul", "T"}, {"Akt", "T"},
                             {"Wers", 0}});
    OlderInsert("dokm", Live({{"IDf", "WZ.1"}, {"Typ", "WZ"}, {"IDplat", "KL.1"},
                              {"Alias", "ABC"}, {"Nr", 1}, {"Rej", "WZ"}, {"NrR", "WZ/1/2009"},
                              {"kNazw", "<1>ABC</1><2>Oddział</2>"}, {"V3", 2.2},
                              {"Wart", 12.2}, {"Cen", "1"}}));
    OlderInsert("zak", Live({{"IDz", "ZA.1"}, {"TYP", "ZAK"}, {"IDdost", "KL.2"},
                             {"Alias", "XYZ"}, {"Nr", 1}, {"Rej", "ZA"}, {"NrR", "ZA/1/2009"},
                             {"Fak", "F/77"}, {"DWys", "20090301"}, {"Dot", "20090302"},
                             {"KwFak", 107}, {"Wart", 100}, {"NIPprefd", ""}, {"NIPd", ""},
                             {"KI", 1}}));
    // Klient holds the client's alias, not the ID, so it must match the Aliask of KL.1.
    OlderInsert("cyklf", Live({{"ID", "CY.1"}, {"RF", "VAT"}, {"REJ", "FV"}, {"NB", "B"},
                               {"Klient", "ABC"}, {"nasW", "20090401"}, {"popW", "20090301"},
                               {"Wart", 123}}));
    // In this table ID is the key of the parent row CY.1, and the line's own key is IDp.
    OlderInsert("cyklfp", Live({{"IDp", "CP.1"}, {"ID", "CY.1"}, {"Kod", "MLOTEK"},
                                {"Nazw", "Młotek"}, {"il", 1}, {"Ce", 123}, {"VAT", 23},
                                {"NVAT", "23%"}, {"JM", "szt"}}));
    OlderInsert("przel", Live({{"ID", "PR.1"}, {"Kier", "W"}, {"Typ", "Z"}, {"IDk", "KL.1"},
                               {"Data", "20090310"}, {"O1", "ABC"}, {"O2", "Polna 1"},
                               {"Konto", "111"}, {"Wart", 50}, {"Z1", "Nasza"},
                               {"Kontz", "222"}, {"Tyt", "FV/1"}, {"UZ", "admin"}}));
    // Reservations and their lines share one table: a header has "x" in DoID, a line has its
    // header's ID. Kod changes meaning with it, a date on a header and a goods code on a line.
    OlderInsert("rezerw", Live({{"ID", "RZ.1"}, {"DoID", "x"}, {"Kod", "20090315"},
                                {"Alias", "ABC"}, {"ce", 123}, {"cz", 80}}));
    OlderInsert("rezerw", Live({{"ID", "RZ.2"}, {"DoID", "x"}, {"Kod", "20090402"},
                                {"Alias", "XYZ"}, {"ce", 24.6}, {"cz", 10}}));
    OlderInsert("rezerw", Live({{"ID", "RL.1"}, {"DoID", "RZ.1"}, {"Kod", "MLOTEK"},
                                {"Nazw", "Młotek"}, {"il", 10}, {"ce", 12.2}, {"NVat", "22%"}}));
    OlderInsert("rezerw", Live({{"ID", "RL.2"}, {"DoID", "RZ.2"}, {"Kod", "MLOTEK"},
                                {"il", 2}, {"ce", 12.3}, {"NVat", "23%"}, {"Mag", "3"}}));
    OlderInsert("ofer", Live({{"IDf", "OF.1"}, {"Stan", 1}, {"IDodb", "KL.1"}, {"Alias", "ABC"},
                              {"Nr", 1}, {"Rej", "OF"}, {"NrR", "OF/1/2009"},
                              {"DWys", "20090301"}, {"Wart", 100},
                              {"kNazw", "<1>ABC</1><2>Trade</2>"}, {"Owyst", "Jan"}}));
    OlderInsert("oferspec", Live({{"ID", "OS.1"}, {"IDf", "OF.1"}, {"NrR", "OF/1/2009"},
                                  {"Poz", 1}, {"Kod", "MLOTEK"}, {"il", 1}, {"CN", 100},
                                  {"CB", 123}, {"VAT", 23}, {"NVat", "23%"}}));
}

}  // namespace trovela::test
