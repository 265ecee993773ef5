// The imports of the older firm: every table's older rows against the current rows they become,
// the reruns that update by key, a cancel and a failure at every statement that leave the firm as
// it was, the relinking of clients, the reservations' numbers and the firm record.
#include <gtest/gtest.h>

#include "core/Globals.h"
#include "core/Ini.h"
#include "core/Secrets.h"
#include "core/tests/SaveFaults.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "database/FirmSetup.h"
#include "exchange/migration/LegacyImport.h"
#include "exchange/migration/LegacySchema.h"
#include "exchange/import/tests/BrokenRead.h"
#include "exchange/migration/tests/MigrationFixture.h"

namespace trovela::test {
namespace {

class LegacyImport : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        PasswordHashIterations = 1000;
        older_ = std::make_unique<OlderDatabase>(OlderEngineFor(engine()));
        ASSERT_TRUE(older_->Ok()) << older_->Reason().toStdString();
        BuildOlderFirm(*older_);
        if (HasFatalFailure()) return;
        CreateImportTargetTables();
    }
    void TearDown() override {
        older_.reset();
        EngineTest::TearDown();
    }
    // One column of a current row, as text.
    QString Cell(const QString& table, const QString& id, const QString& column) {
        TDataSet ds;
        if (!OpenQuery(ds, "SELECT " + column + " FROM " + Tab(table) + " WHERE ID=?", {id}) ||
            ds.Eof())
            return "<none>";
        return ds.Str(column);
    }
    double Num(const QString& table, const QString& id, const QString& column) {
        TDataSet ds;
        if (!OpenQuery(ds, "SELECT " + column + " FROM " + Tab(table) + " WHERE ID=?", {id}) ||
            ds.Eof())
            return -999;
        return ds.Float(column);
    }
    int Count(const QString& table) {
        return QueryValue("SELECT COUNT(*) FROM " + Tab(table)).toInt();
    }
    void ImportAll() {
        ASSERT_TRUE(ImportLegacyGoods().ok());
        ASSERT_TRUE(ImportLegacyClients(ReadLegacyPriceLevels()).ok());
        ASSERT_TRUE(ImportLegacyUsers().ok());
        ASSERT_TRUE(ImportLegacyDictionaries().ok());
        const LegacyImportResult inv = ImportLegacyInvoices();
        ASSERT_TRUE(inv.ok()) << inv.error.toStdString();
        const LegacyImportResult lines = ImportLegacyInvoiceLines();
        ASSERT_TRUE(lines.ok()) << lines.error.toStdString();
        ASSERT_TRUE(lines.notices.isEmpty()) << lines.notices.join("\n").toStdString();
        ASSERT_TRUE(ImportLegacyWarehouseDocuments().ok());
        ASSERT_TRUE(ImportLegacyPurchases().ok());
        ASSERT_TRUE(ImportLegacyRecurringInvoices().ok());
        ASSERT_TRUE(ImportLegacyGroupTree().ok());
        ASSERT_TRUE(ImportLegacyTransfers().ok());
        ASSERT_TRUE(ImportLegacyReservations().ok());
        ASSERT_TRUE(ImportLegacyOffers().ok());
    }
    std::unique_ptr<OlderDatabase> older_;
};

TEST_P(LegacyImport, EveryOlderTableBecomesItsCurrentRows) {
    ImportAll();
    struct Expect {
        const char* table;
        const char* id;
        const char* column;
        QString value;
    };
    const QList<Expect> cases = {
        // clients: names, the apostrophe as the older program wrote it, the price level by name
        {"klienci", "KL.1", "Alias", "ABC"},
        {"klienci", "KL.1", "Nazw2", "O`Brien"},
        {"klienci", "KL.1", "Ulic", "Polna 1"},
        {"klienci", "KL.1", "NIPx", "PL"},
        {"klienci", "KL.1", "KMias", "Kraków"},
        {"klienci", "KL.1", "Cen", "2"},
        {"klienci", "KL.1", "Rodz", "o"},
        {"klienci", "KL.1", "Gr", "Stali"},
        {"klienci", "KL.1", "Akt", "N"},
        {"klienci", "KL.1", "Wers", "3"},
        {"klienci", "KL.2", "Cen", "0"},
        {"klienci", "KL.3", "Alias", "<none>"},
        // goods
        {"towary", "TW.1", "Kod", "MLOTEK"},
        {"towary", "TW.1", "Nazw", "Młotek"},
        {"towary", "TW.1", "RoCN", "NNNN"},
        {"towary", "TW.1", "TU", "T"},
        {"towary", "TW.1", "Mag", "1"},
        // group tree
        {"grd", "GR.1", "Nazw", "Narzędzia"},
        {"grd", "GR.1", "Akt", "T"},
        {"grd", "GR.1", "Wers", "2"},
        // dictionaries: bank accounts exchanged, VAT rates left to the firm
        {"defs", "KB1", "Nazw", "12 1020 0000"},
        {"defs", "KB1", "Nazw2", "PKO BP"},
        {"defs", "GT1", "Nazw3", "x"},
        {"defs", "SV9", "Nazw", "<none>"},
        // users: level kept or made an operator, rights as written
        {"uzyt", "US.1", "UP", "5"},
        {"uzyt", "US.1", "Prawa", "<TowU>T</TowU>"},
        {"uzyt", "US.2", "UP", "2"},
        // invoices: two name lines in one, the client card for a receipt without the first
        {"faktury", "FA.1", "Nazw", "ABC Sp. z o.o. Oddział"},
        {"faktury", "FA.1", "IDk", "KL.1"},
        {"faktury", "FA.1", "DWy", "20090315"},
        {"faktury", "FA.1", "Dpl", "20090320"},
        {"faktury", "FA.1", "Mias", "Warszawa"},
        {"faktury", "PA.1", "Nazw", "XYZ "},
        {"faktury", "PA.1", "Ulic", "Leśna 2"},
        // lines: direction, links, warehouse, price basis and rate class
        {"spec", "SP.1", "PR", "R"},
        {"spec", "SP.1", "Mag", "2"},
        {"spec", "SP.1", "NB", "N"},
        {"spec", "SP.1", "stVAT", "4"},
        {"spec", "SP.3", "IDpar", "PA.1"},
        {"spec", "SP.3", "IDwz", ""},
        {"spec", "SP.3", "NB", "B"},
        {"spec", "SP.4", "IDwz", "WZ.1"},
        {"spec", "SP.4", "IDpar", ""},
        {"spec", "SP.4", "Mag", "1"},
        {"spec", "SP.4", "stVAT", "2"},
        {"spec", "SP.5", "PR", "P"},
        {"spec", "SP.5", "stVAT", "1"},
        {"spec", "SP.6", "ID", "<none>"},
        // warehouse documents keep the two name lines apart
        {"dok", "WZ.1", "Nazw", "ABC"},
        {"dok", "WZ.1", "Nazw2", "Oddział"},
        // purchases: the supplier's data, the supplier's tax number when the row has none
        {"zakupy", "ZA.1", "Nazw", "XYZ"},
        {"zakupy", "ZA.1", "NIP", "7770001122"},
        {"zakupy", "ZA.1", "NIPx", "PL"},
        {"zakupy", "ZA.1", "Fak", "F/77"},
        {"zakupy", "ZA.1", "Dwy", "20090302"},
        // recurring invoices: the definition and its line
        {"fakturycyk", "CY.1", "Typ", "VAT"},
        {"fakturycyk", "CY.1", "Nr", "0"},
        {"fakturycyk", "CY.1", "Inf", "ABC"},
        {"fakturycyk", "CP.1", "IDk", "CY.1"},
        {"fakturycyk", "CP.1", "Nr", "1"},
        {"fakturycyk", "CP.1", "Nazw", "MLOTEK"},
        // transfers
        {"przelewy", "PR.1", "Ko", "111"},
        {"przelewy", "PR.1", "Kz", "222"},
        {"przelewy", "PR.1", "Wal", ""},
        // reservations: a BUF document per reservation, its lines under the same number
        {"dok", "RZ.1", "Typ", "BUF"},
        {"dok", "RZ.1", "NrR", "BUF/1/2009/03"},
        {"dok", "RZ.1", "Tpl", "20090329"},
        {"dok", "RZ.2", "NrR", "BUF/2/2009/04"},
        {"dok", "RZ.2", "Tpl", "20090416"},
        {"spec", "RL.1", "NrR", "BUF/1/2009/03"},
        {"spec", "RL.1", "IDf", "RZ.1"},
        {"spec", "RL.1", "Alias", "ABC"},
        {"spec", "RL.2", "NrR", "BUF/2/2009/04"},
        {"spec", "RL.2", "Mag", "3"},
        // offers
        {"zams", "OF.1", "Nazw", "ABCTrade"},
        {"zams", "OF.1", "Ro", "o"},
        {"zams", "OF.1", "isV", "TTT"},
        {"zams", "OF.1", "UZ", "Jan"},
        {"zamsy", "OS.1", "Mag", "1"},
        {"zamsy", "OS.1", "Wal", "PLN"},
    };
    for (const Expect& e : cases)
        EXPECT_EQ(Cell(e.table, e.id, e.column), e.value)
            << e.table << " " << e.id << " " << e.column;
    // Numbers: amounts carried and recomputed.
    EXPECT_DOUBLE_EQ(Num("faktury", "FA.1", "V4"), 23);
    EXPECT_DOUBLE_EQ(Num("dok", "WZ.1", "V4"), 2.2);
    EXPECT_DOUBLE_EQ(Num("zakupy", "ZA.1", "Wart"), 107);
    EXPECT_DOUBLE_EQ(Num("fakturycyk", "CP.1", "N1"), 100);
    EXPECT_DOUBLE_EQ(Num("fakturycyk", "CP.1", "N2"), 123);
    EXPECT_DOUBLE_EQ(Num("towary", "TW.1", "Rez"), 0);
    EXPECT_DOUBLE_EQ(Num("towary", "TW.1", "smin"), -1);
    EXPECT_DOUBLE_EQ(Num("dok", "RZ.1", "N2"), 100);
    EXPECT_DOUBLE_EQ(Num("dok", "RZ.1", "V2"), 23);
    EXPECT_DOUBLE_EQ(Num("dok", "RZ.1", "Wart"), 123);
    EXPECT_DOUBLE_EQ(Num("dok", "RZ.1", "Koszt"), 80);
    EXPECT_DOUBLE_EQ(Num("spec", "RL.1", "CN"), 10);
    EXPECT_DOUBLE_EQ(Num("spec", "RL.1", "VAT"), 22);
    EXPECT_DOUBLE_EQ(Num("przelewy", "PR.1", "Wart"), 50);
    // Every document's lines add up to the total the older program stored.
    for (const char* id : {"FA.1", "PA.1"}) {
        const double lines =
            QueryValue("SELECT SUM(il*CB) FROM " + Tab("spec") + " WHERE IDf=?", {id}).toDouble();
        EXPECT_NEAR(lines, Num("faktury", id, "Wart"), 0.001) << id;
    }
    // Passwords never arrive in clear: the client's encrypted, the user's hashed.
    EXPECT_EQ(ReadPassword(Cell("klienci", "KL.1", "Hasl")), "sekret");
    EXPECT_NE(Cell("klienci", "KL.1", "Hasl"), "sekret");
    EXPECT_TRUE(VerifyPassword("tajne1", Cell("uzyt", "US.1", "Hasl")));
    EXPECT_TRUE(IsPasswordHash(Cell("uzyt", "US.2", "Hasl")));
}

TEST_P(LegacyImport, RerunUpdatesByKeyAndAppendsOnlyNewRows) {
    ImportAll();
    const QStringList tables = {"klienci", "towary", "grd", "defs", "uzyt", "faktury",
                                "spec", "dok", "zakupy", "fakturycyk", "zams", "zamsy",
                                "przelewy"};
    QMap<QString, int> before;
    for (const QString& t : tables) before.insert(t, Count(t));
    ASSERT_EQ(ExecSql("UPDATE towar SET Nazw='Młot', STAN=9, Rez=4", {}, 2), 1);
    OlderInsert("towar", {{"ID", "TW.2"}, {"Kod", "PILA"}, {"Nazw", "Piła"}, {"Anul", "N"},
                          {"Akt", "T"}, {"Wers", 0}});
    ASSERT_EQ(ExecSql("UPDATE " + Tab("towary") + " SET Rez=5"), 1);
    ImportAll();
    for (const QString& t : tables)
        EXPECT_EQ(Count(t), before.value(t) + (t == "towary" ? 1 : 0)) << t.toStdString();
    EXPECT_EQ(Cell("towary", "TW.1", "Nazw"), "Młot");
    EXPECT_DOUBLE_EQ(Num("towary", "TW.1", "STAN"), 9);
    EXPECT_DOUBLE_EQ(Num("towary", "TW.1", "Rez"), 0);
    // The reservations keep their numbers on a second run.
    EXPECT_EQ(Cell("dok", "RZ.1", "NrR"), "BUF/1/2009/03");
    EXPECT_EQ(Cell("dok", "RZ.2", "NrR"), "BUF/2/2009/04");
    // The bank account entry is not appended again.
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("defs") + " WHERE Pole='KB'").toInt(), 1);
}

TEST_P(LegacyImport, ACancelledImportLeavesTheFirmAsItWas) {
    ASSERT_TRUE(ImportLegacyInvoiceLines().ok());
    ASSERT_EQ(ExecSql("UPDATE faktspec SET Nazw='Zmieniony'", {}, 2), 1);
    const QStringList before = TableSnapshot({"spec"});
    const LegacyImportResult r = ImportLegacyInvoiceLines([](int done, int) { return done < 2; });
    EXPECT_EQ(r.outcome, ImportOutcome::Cancelled);
    EXPECT_EQ(TableSnapshot({"spec"}), before);
}

TEST_P(LegacyImport, AnImportBrokenAtAnyStatementLeavesTheFirmAsItWas) {
    for (int i = 2; i <= 4; ++i)
        OlderInsert("fakt", {{"IDf", QString("FB.%1").arg(i)}, {"Typ", "VAT"}, {"Nr", i},
                             {"kNazw", "<1>K</1>"}, {"Anul", "N"}, {"Akt", "T"}, {"Wers", 0}});
    ExpectAtomicAtEveryStatement(
        [] {
            const LegacyImportResult r = ImportLegacyInvoices();
            return SaveOutcome{r.ok(), r.error};
        },
        {"faktury"});
    EXPECT_EQ(Count("faktury"), 5);
}

TEST_P(LegacyImport, ReservationsAreNumberedPerYearAfterTheExistingOnes) {
    // A BUF document of the current program in 2009 takes the first number.
    ASSERT_EQ(InsertRow("dok", {{"ID", "OWN"}, {"Typ", "BUF"}, {"Rej", "BUF"}, {"Rok", "2009"},
                                {"Nr", 1}, {"NrR", "BUF/1/2009/01"}}),
              1);
    OlderInsert("rezerw", {{"ID", "RZ.0"}, {"DoID", "x"}, {"Kod", "20081120"}, {"Alias", "Q"},
                           {"ce", 10}, {"Anul", "N"}, {"Akt", "T"}, {"Wers", 0}});
    ASSERT_TRUE(ImportLegacyReservations().ok());
    EXPECT_EQ(Cell("dok", "RZ.0", "NrR"), "BUF/1/2008/11");
    EXPECT_EQ(Cell("dok", "RZ.0", "Rok"), "2008");
    EXPECT_EQ(Cell("dok", "RZ.1", "NrR"), "BUF/2/2009/03");
    EXPECT_EQ(Cell("dok", "RZ.2", "NrR"), "BUF/3/2009/04");
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + Tab("spec") + " WHERE Typ='BUF'").toInt(), 2);
}

TEST_P(LegacyImport, RelinkingCopiesTheDocumentsAliasesIntoTheirLines) {
    ImportAll();
    // A sales line whose document has no alias keeps its own; a line of a cancelled document too.
    ASSERT_EQ(UpdateRowById("spec", {{"Alias", "WLASNY"}}, "SP.1"), 1);
    ASSERT_EQ(UpdateRowById("faktury", {{"Alias", ""}}, "FA.1"), 1);
    ASSERT_EQ(InsertRow("spec", {{"ID", "SP.9"}, {"IDf", "GONE"}, {"Typ", "VAT"},
                                 {"Alias", "STARY"}}),
              1);
    ASSERT_EQ(UpdateRowById("dok", {{"Alias", "MAGAZYN"}}, "WZ.1"), 1);
    const LegacyImportResult r = RepairClientLinks();
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(Cell("spec", "SP.1", "Alias"), "WLASNY");
    EXPECT_EQ(Cell("spec", "SP.9", "Alias"), "STARY");
    // The receipt line takes the client card's alias, and the receipt the card's data.
    EXPECT_EQ(Cell("spec", "SP.3", "Alias"), "XYZ");
    EXPECT_EQ(Cell("faktury", "PA.1", "Alias"), "XYZ");
    EXPECT_EQ(Cell("faktury", "PA.1", "Nazw"), "XYZ");
    EXPECT_EQ(Cell("faktury", "PA.1", "NIP"), "7770001122");
    // The purchase line its supplier's alias, the warehouse line its document's.
    EXPECT_EQ(Cell("spec", "SP.5", "Alias"), "XYZ");
    EXPECT_EQ(Cell("spec", "SP.4", "Alias"), "MAGAZYN");
    // A second run changes nothing more.
    const QStringList after = TableSnapshot({"spec", "faktury"});
    ASSERT_TRUE(RepairClientLinks().ok());
    EXPECT_EQ(TableSnapshot({"spec", "faktury"}), after);
}

TEST_P(LegacyImport, ARelinkingBrokenAtAnyStatementLeavesTheLinesAsTheyWere) {
    ImportAll();
    ExpectAtomicAtEveryStatement(
        [] {
            const LegacyImportResult r = RepairClientLinks();
            return SaveOutcome{r.ok(), r.error};
        },
        {"spec", "faktury"});
}

// The relinking's page reads of the headers and of the lines broken off at every step of their rows:
// the relinking fails with the engine's text and changes no line, where a page broken off was
// taken for the last one and the lines past it were left unlinked, answered as done.
TEST_P(LegacyImport, ARelinkingWhosePageReadBreaksOffChangesNothing) {
    if (DM1->Dialect() != SqlDialect::SQLite) GTEST_SKIP() << "SQLite's progress handler breaks the read";
    ImportAll();
    for (const QString& read : {"ID, Alias, IDk FROM " + Tab("faktury"), "ID, IDf, Typ, IDpar, IDwz, Alias FROM " + Tab("spec")})
        test::ExpectABrokenReadFails(
            read,
            [] {
                const LegacyImportResult r = RepairClientLinks();
                return SaveOutcome{r.ok(), r.error};
            },
            {"spec", "faktury"});
}

TEST_P(LegacyImport, UsersWhosePasswordCannotBeCarriedAreNamed) {
    const LegacyImportResult r = ImportLegacyUsers();
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.usersNeedingPassword, QStringList{"jan"});
    bool carried = false;
    EXPECT_EQ(LegacyUserPassword("", &carried), "");
    EXPECT_TRUE(carried);
    const QString h = LegacyUserPassword("abc", &carried);
    EXPECT_TRUE(carried);
    EXPECT_TRUE(VerifyPassword("abc", h));
    EXPECT_EQ(LegacyUserPassword(h, &carried), h);
}

INSTANTIATE_TEST_SUITE_P(Engines, LegacyImport, AllEngines(), EngineNamer());

// The firm record: on the whole schema of a database, so only on SQLite and one server.
class LegacyFirm : public LegacyImport {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        older_ = std::make_unique<OlderDatabase>(OlderEngineFor(engine()));
        ASSERT_TRUE(older_->Ok()) << older_->Reason().toStdString();
        BuildOlderFirm(*older_);
        if (HasFatalFailure()) return;
        CreateTestTables("the default firm and firm A", [] {
            ASSERT_TRUE(CreateDefaultFirm());
            ASSERT_EQ(InsertRow("firmy", {{"ID", "F.Z"}, {"NS", "Zastana"}, {"Alias", "firmaa"},
                                          {"WersBaza", CurrentSchemaVersion}}),
                      1);
            ASSERT_TRUE(CreateFirmTables("firmaa"));
            ASSERT_TRUE(UpgradeFirmTables(CurrentSchemaVersion, "firmaa"));
        });
    }
    QString Firm(const QString& where, const QString& column, const QVariantList& params) {
        return QueryValue("SELECT " + column + " FROM firmy WHERE " + where, params).toString();
    }
};

TEST_P(LegacyFirm, TheChosenFirmTakesTheOlderRecordAndKeepsItsTables) {
    QString message;
    ASSERT_TRUE(ImportLegacyFirm("Zastana", &message)) << message.toStdString();
    EXPECT_EQ(message, "Zaimportowano - Przejdź do kroku 3-go (Importuj wszystkie dane)");
    EXPECT_EQ(Firm("ID='F.Z'", "NS", {}), "Firma A-B 2");
    EXPECT_EQ(Firm("ID='F.Z'", "Alias", {}), "firmaa");  // its tables stay its own
    EXPECT_EQ(Firm("ID='F.Z'", "Nazw", {}), "Firma AB");
    EXPECT_EQ(Firm("ID='F.Z'", "PoE", {}), "25");
    EXPECT_EQ(Firm("ID='F.Z'", "SSLE", {}), "N");
    EXPECT_EQ(Firm("ID='F.Z'", "ODUlic", {}), "Krótka 1");
    const QString mailbox = Firm("ID='F.Z'", "HaE", {});
    EXPECT_NE(mailbox, "pocztowe");
    EXPECT_EQ(ReadPassword(mailbox), "pocztowe");
    EXPECT_EQ(SessionFirmPrefix, "firmaa");
    EXPECT_EQ(CurrentFirmName, "Firma A-B 2");
    EXPECT_EQ(LMDIni().ReadString("PARAM", "FIRMA"), "firmaa");
    // Again: the firm is found by the older name and only opened.
    ASSERT_TRUE(ImportLegacyFirm("firma", &message));
    EXPECT_EQ(message, "Jest już zapisana firma Firma A-B 2 Można przejść do Kroku 3.");
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM firmy").toInt(), 2);
}

TEST_P(LegacyFirm, ANewFirmGetsAPrefixNoOtherFirmUses) {
    ASSERT_EQ(InsertRow("firmy", {{"ID", "F.Y"}, {"NS", "Inna"}, {"Alias", "firmab"}}), 1);
    ASSERT_EQ(ExecSql("UPDATE firma SET Alias='Firma B'", {}, 2), 1);
    QString message;
    ASSERT_TRUE(ImportLegacyFirm("Nieznana", &message)) << message.toStdString();
    const QString prefix = Firm("NS=?", "Alias", {"Firma B"});
    EXPECT_NE(prefix, "firmab");
    EXPECT_TRUE(prefix.startsWith("firm")) << prefix.toStdString();
    EXPECT_EQ(Firm("NS=?", "WersBaza", {"Firma B"}).toInt(), CurrentSchemaVersion);
    EXPECT_EQ(Firm("NS=?", "Hasl", {"Firma B"}), "");
    EXPECT_EQ(SessionFirmPrefix, prefix);
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM " + prefix + "klienci").toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, LegacyFirm, AllEngines(), EngineNamer());

}  // namespace
}  // namespace trovela::test
