// Creating, seeding and upgrading a firm's tables on every engine.
#include <gtest/gtest.h>

#include <QSet>
#include <tuple>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/forms/SqlRowModel.h"
#include "core/tests/ServerUsers.h"
#include "core/tests/TestDb.h"
#include "database/Ddl.h"
#include "database/FirmSetup.h"
#include "database/LiveSchema.h"
#include "database/Triggers.h"
#include "shell/DesktopQueries.h"

namespace trovela {
namespace {

using test::EngineTest;

std::string S(const QString& s) { return s.toStdString(); }

class FirmSetupTest : public EngineTest {
  protected:
    SqlDialect dialect() const { return DM1->Dialect(); }

    QString Name(const TableDef& t, const QString& prefix) const {
        return PhysicalTableName(t, prefix);
    }

    qint64 Count(const QString& sql, const QVariantList& params = {}) {
        const QVariant v = QueryValue(sql, params);
        EXPECT_TRUE(v.isValid()) << S(sql) << ": " << S(LastExecError);
        return v.toLongLong();
    }

    // Every table and column of the schema is in the live database for the prefix, with a type
    // of its class and a text at least as wide as declared; every index is there.
    void ExpectCompleteSchema(const QString& prefix) {
        LiveSchema live;
        ASSERT_TRUE(live.Read()) << S(LastExecError);
        for (const TableDef& t : SchemaTables()) {
            const LiveTable* lt = live.Table(Name(t, prefix));
            ASSERT_TRUE(lt) << S(Name(t, prefix));
            for (const ColumnDef& c : t.columns) {
                const LiveColumn* lc = lt->Column(c.name);
                ASSERT_TRUE(lc) << S(t.name + "." + c.name);
                EXPECT_EQ(int(lc->type), int(c.type))
                    << S(t.name + "." + c.name + " " + lc->rawType);
                // SQLite keeps any length in a text column; the others must be wide enough.
                if (c.type == ColType::Text && dialect() != SqlDialect::SQLite) {
                    EXPECT_GE(lc->size, c.size) << S(t.name + "." + c.name);
                }
            }
            for (const IndexDef& i : t.indexes) {
                if (dialect() == SqlDialect::Firebird && IndexServedByAnother(t, i, dialect()))
                    continue;
                const LiveIndex* li = lt->IndexOn(LiveIndexColumns(i, dialect()));
                ASSERT_TRUE(li) << S(t.name + "(" + i.columns.join(',') + ")");
                EXPECT_EQ(li->unique, i.unique) << S(t.name + "(" + i.columns.join(',') + ")");
            }
        }
    }

    // INSERT of a row with every column, names written as the DDL writes them.
    bool InsertFull(const TableDef& t, const QString& prefix, const QHash<QString, QVariant>& v) {
        QStringList cols, marks;
        QVariantList params;
        for (const ColumnDef& c : t.columns) {
            cols << DdlName(c.name, dialect());
            marks << "?";
            params << v.value(c.name.toLower());
        }
        return ExecSql("INSERT INTO " + Name(t, prefix) + " (" + cols.join(", ") + ") VALUES (" +
                           marks.join(", ") + ")",
                       params) == 1;
    }
};

TEST_P(FirmSetupTest, DefaultFirmOnAnEmptyDatabaseHasEveryTableColumnAndIndex) {
    ASSERT_TRUE(CreateDefaultFirm()) << S(LastExecError);
    ExpectCompleteSchema("firma");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM firmy"), 1);
    TDataSet ds;
    ASSERT_TRUE(OpenQuery(ds, "SELECT NS, Alias, Hasl, WersBaza, Anul FROM firmy"));
    EXPECT_EQ(ds.Str("NS"), "firma");
    EXPECT_EQ(ds.Str("Alias"), "firma");
    EXPECT_EQ(ds.Str("Hasl"), "firma");
    EXPECT_EQ(ds.Int("WersBaza"), CurrentSchemaVersion);
    EXPECT_EQ(ds.Str("Anul"), "N");
    EXPECT_EQ(StoredSchemaVersion("firma"), CurrentSchemaVersion);
    EXPECT_EQ(StoredSchemaVersion("nieznana"), 1);

    // Running it again changes nothing.
    const qint64 defs = Count("SELECT COUNT(*) FROM firmadefs");
    ASSERT_TRUE(CreateDefaultFirm()) << S(LastExecError);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM firmy"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM firmadefs"), defs);
    SchemaReport again;
    ASSERT_TRUE(CreateFirmTables("firma", 0, &again));
    EXPECT_TRUE(again.createdTables.isEmpty() && again.addedColumns.isEmpty() &&
                again.createdIndexes.isEmpty() && again.failures.isEmpty())
        << S(again.failures.join("; "));
}

TEST_P(FirmSetupTest, EveryColumnTakesAValueOfItsFullWidth) {
    ASSERT_TRUE(CreateFirmTables("firma")) << S(LastExecError);
    const QString polish = "Zażółć gęślą jaźń ";
    for (const TableDef& t : SchemaTables()) {
        QHash<QString, QVariant> v;
        for (const ColumnDef& c : t.columns) {
            QVariant x;
            switch (c.type) {
                case ColType::Text:
                    x = polish.repeated(c.size / polish.size() + 1).left(c.size);
                    break;
                case ColType::Memo:
                    x = polish.repeated(300);
                    break;
                case ColType::Int:
                    x = 2000000001;
                    break;
                case ColType::Float:
                    x = -1234567.8125;
                    break;
            }
            v.insert(c.name.toLower(), x);
        }
        const ColumnDef& key = t.KeyColumn();
        v.insert(key.name.toLower(), key.type == ColType::Int ? QVariant(7) : QVariant("K.1"));
        ASSERT_TRUE(InsertFull(t, "firma", v)) << S(t.name) << ": " << S(LastExecError);
        TDataSet ds;
        ASSERT_TRUE(OpenQuery(ds, "SELECT * FROM " + Name(t, "firma"))) << S(LastExecError);
        ASSERT_FALSE(ds.Eof());
        for (const ColumnDef& c : t.columns) {
            const QVariant want = v.value(c.name.toLower());
            switch (c.type) {
                case ColType::Text:
                case ColType::Memo:
                    EXPECT_EQ(ds.Str(c.name), want.toString()) << S(t.name + "." + c.name);
                    break;
                case ColType::Int:
                    EXPECT_EQ(ds.Int(c.name), want.toLongLong()) << S(t.name + "." + c.name);
                    break;
                case ColType::Float:
                    EXPECT_DOUBLE_EQ(ds.Float(c.name), want.toDouble()) << S(t.name + "." + c.name);
                    break;
            }
        }
    }
}

TEST_P(FirmSetupTest, SeedRowsAreExactlyTheStartingDictionaries) {
    VatLabelBasic = "23%";
    VatLabelPreferential = "8%";
    ASSERT_TRUE(CreateFirmTables("firma")) << S(LastExecError);
    ASSERT_TRUE(SeedDefaultDictionaries("firma")) << S(LastExecError);
    struct Row {
        QString id, pole, pole2, nazw, nazw2;
        int n1;
        double f1;
        int n2 = 0;
    };
    // The VAT rates in force today; the reduced 6 % kept out of force for old documents, the
    // pre-2010 rates of the purchase combos switched off.
    QList<Row> expected = {
        {"SV2", "SV", "T", "23%", "Stawka podstawowa", 2, 23},
        {"SV1", "SV", "N", "8%", "Stawka preferencyjna", 1, 8},
        {"SV5", "SV", "N", "5%", "Stawka obniżona", 4, 5},
        {"SV0", "SV", "N", "0%", "Stawka zerowa", 0, 0},
        {"SV3ZW", "SV", "N", "ZW", "Stawka zwolniona", 3, 0},
        {"SV3NP", "SV", "N", "NP", "Stawka zwolniona", 3, 0},
        {"SV4", "SV", "N", "6%", "Stawka obniżona", 4, 6, 1},
        {"RRVAT", "RRVAT", "", "7", "", 100, 100},
        {"RF0", "RF", "T", "FV", "VAT", 0, 0},
        {"RF2", "RF", "T", "FE", "EXP", 2, 0},
        {"RF3", "RF", "T", "FZA", "VZA", 3, 0},
        {"RF4", "RF", "T", "FKO", "VKO", 4, 0},
        {"RF5", "RF", "T", "FM", "RMA", 5, 0},
        {"RF6", "RF", "T", "FK", "KOR", 6, 0},
        {"RF7", "RF", "T", "RA", "RAC", 7, 0},
        {"RF8", "RF", "T", "PAR", "PAR", 8, 0},
        {"RF9", "RF", "T", "ZAT", "ZAT", 9, 0},
        {"RF12", "RF", "T", "KZ", "KZ", 12, 0},
        {"RF13", "RF", "T", "RK", "RK", 13, 0},
        {"RF14", "RF", "T", "WB", "WB", 14, 0},
        {"RF15", "RF", "T", "KP", "KP", 15, 0},
        {"RF16", "RF", "T", "KW", "KW", 16, 0},
        {"RF17", "RF", "T", "BP", "BP", 17, 0},
        {"RF18", "RF", "T", "BW", "BW", 18, 0},
        {"RF19", "RF", "T", "OF", "OF", 19, 0},
        {"RF20", "RF", "T", "ZAS", "ZAS", 20, 0},
        {"RF21", "RF", "T", "ZAZ", "ZAZ", 21, 0},
        {"RF22", "RF", "T", "WZ", "WZ", 22, 0},
        {"RF23", "RF", "T", "PW", "PW", 23, 0},
        {"RF24", "RF", "T", "RW", "RW", 24, 0},
        {"RF25", "RF", "T", "NO", "NO", 25, 0},
        {"RF26", "RF", "T", "NKO", "NKO", 26, 0},
        {"RF27", "RF", "T", "TAX", "TAX", 27, 0},
        {"JM1", "JM", "T", "szt", "", 0, 0},
        {"JM2", "JM", "N", "mb", "", 0, 0},
        {"JM3", "JM", "N", "m2", "", 0, 0},
        {"JM4", "JM", "N", "m3", "", 0, 0},
        {"JM5", "JM", "N", "kg", "", 0, 0},
        {"FP1", "FP", "T", "Przelew", "", 0, 0},
        {"FP2", "FP", "N", "Gotówka", "", 0, 0},
        {"FP3", "FP", "N", "Karta płatnicza", "", 0, 0},
        {"FP4", "FP", "N", "Przedpłata", "", 0, 0},
        {"MG1", "MG", "N", "1", "Magazyn nr 1", 0, 0},
    };
    auto check = [&](const QList<Row>& rows) {
        TDataSet ds;
        ASSERT_TRUE(OpenQuery(ds, "SELECT * FROM firmadefs ORDER BY ID")) << S(LastExecError);
        QHash<QString, Row> byId;
        for (const Row& r : rows) byId.insert(r.id, r);
        int n = 0;
        for (; !ds.Eof(); ds.Next(), ++n) {
            const QString id = ds.Str("ID");
            ASSERT_TRUE(byId.contains(id)) << S(id);
            const Row& r = byId[id];
            EXPECT_EQ(ds.Str("Pole"), r.pole) << S(id);
            EXPECT_EQ(ds.Str("Pole2"), r.pole2) << S(id);
            EXPECT_EQ(ds.Str("Nazw"), r.nazw) << S(id);
            EXPECT_EQ(ds.Str("Nazw2"), r.nazw2) << S(id);
            EXPECT_EQ(ds.Int("N1"), r.n1) << S(id);
            EXPECT_DOUBLE_EQ(ds.Float("F1"), r.f1) << S(id);
            EXPECT_EQ(ds.Int("N2"), r.n2) << S(id);
            EXPECT_EQ(ds.Str("Akt"), "T") << S(id);
            EXPECT_EQ(ds.Str("Anul"), "N") << S(id);
            EXPECT_EQ(ds.Int("Wers"), 0) << S(id);
        }
        EXPECT_EQ(n, rows.size());
    };
    check(expected);

    // A row whose key exists is left as the user changed it; a removed one comes back.
    ASSERT_EQ(1, ExecSql("UPDATE firmadefs SET Nazw = ? WHERE ID = ?", {"sztuka", "JM1"}));
    ASSERT_EQ(1, ExecSql("DELETE FROM firmadefs WHERE ID = ?", {"MG1"}));
    ASSERT_TRUE(SeedDefaultDictionaries("firma"));
    for (Row& r : expected)
        if (r.id == "JM1") r.nazw = "sztuka";
    check(expected);

    // Currencies: added once, when SW1 is missing.
    ASSERT_TRUE(EnsureDefaultCurrencies("firma")) << S(LastExecError);
    expected << Row{"SW1", "SW", "T", "złoty polski", "PLN", 1, 0}
             << Row{"SW2", "SW", "N", "Euro", "EUR", 1, 0}
             << Row{"SW3", "SW", "N", "Dolar amerykański", "USD", 1, 0};
    check(expected);
    ASSERT_EQ(1, ExecSql("DELETE FROM firmadefs WHERE ID = ?", {"SW3"}));
    ASSERT_TRUE(EnsureDefaultCurrencies("firma"));
    expected.removeLast();
    check(expected);
    ASSERT_EQ(1, ExecSql("DELETE FROM firmadefs WHERE Pole = ?", {"SW"}));
    ASSERT_TRUE(EnsureDefaultCurrencies());  // the open firm
    EXPECT_EQ(Count("SELECT COUNT(*) FROM firmadefs WHERE Pole = 'SW'"), 3);
}

TEST_P(FirmSetupTest, UpgradeCompletesAnOlderSchemaWithoutLosingRows) {
    // An older firm: some tables missing, others without some columns, indexes and widths.
    const QString p = "stary";
    ASSERT_TRUE(CreateFirmyTable());
    ASSERT_EQ(1, ExecSql("INSERT INTO firmy (ID, NS, Alias, WersBaza) VALUES (?, ?, ?, ?)",
                         {"F.1", "Stary", "Stary", 20}));
    const QSet<QString> missingTables = {"cenniki", "inwent", "wind", "przetprod"};
    const QHash<QString, QStringList> missingColumns = {
        {"zams", {"Ro", "isV"}},
        {"zamz", {"Ro"}},
        {"spec", {"ro", "idpz", "rejpz"}},
        {"towary", {"Anul", "pkt", "JM2"}},
        {"kom", {"Wazn"}},
        {"dok", {"WartRodz"}},
    };
    for (const TableDef& full : SchemaTables()) {
        if (full.scope == TableScope::Shared || missingTables.contains(full.name.toLower()))
            continue;
        TableDef old = full;
        old.indexes.clear();
        const QStringList drop = missingColumns.value(full.name.toLower());
        old.columns.erase(std::remove_if(old.columns.begin(), old.columns.end(),
                                         [&](const ColumnDef& c) {
                                             return drop.contains(c.name, Qt::CaseInsensitive);
                                         }),
                          old.columns.end());
        if (full.name == "towary")
            for (ColumnDef& c : old.columns)
                if (c.name == "sn") c.size = 50;
        ASSERT_EQ(1, ExecSql(CreateTableSql(old, p, dialect()))) << S(LastExecError);
    }
    const QString oldDue = QDate::currentDate().addDays(-10).toString("yyyyMMdd") + "0900";
    const QString recentDue = QDate::currentDate().addDays(-1).toString("yyyyMMdd") + "0900";
    ASSERT_EQ(1,
              ExecSql("INSERT INTO starytowary (ID, Kod, Mag, Nazw, STAN) VALUES (?, ?, ?, ?, ?)",
                      {"T.1", "K1", "1", "Śruba", 12.5}));
    ASSERT_EQ(1, ExecSql("INSERT INTO staryzams (ID, NrR, Anul) VALUES (?, ?, ?)",
                         {"Z.1", "1/2024", "N"}));
    ASSERT_EQ(1, ExecSql("INSERT INTO staryzamz (ID, NrR, Anul) VALUES (?, ?, ?)",
                         {"Z.2", "2/2024", "N"}));
    ASSERT_EQ(1, ExecSql("INSERT INTO starykom (ID, DatO, Ro, Anul) VALUES (?, ?, ?, ?)",
                         {"P.1", oldDue, "", "N"}));
    ASSERT_EQ(1, ExecSql("INSERT INTO starykom (ID, DatO, Anul) VALUES (?, ?, ?)",
                         {"P.2", recentDue, "N"}));
    ASSERT_EQ(1, ExecSql("INSERT INTO starykom (ID, DatO, Ro, Anul) VALUES (?, ?, ?, ?)",
                         {"P.3", oldDue, "X", "N"}));
    // Warehouse documents: the stocktaking's receipt keeps its value in Wart, the editor's receipt
    // and transfer their quantity; a goods issue is none of these.
    for (const auto& [id, typ, alias] : {std::tuple{"D.1", "PW", "Inwentaryzacja"},
                                         std::tuple{"D.2", "PW", "1"}, std::tuple{"D.3", "MM", "1"},
                                         std::tuple{"D.4", "RW", "Inwentaryzacja"},
                                         std::tuple{"D.5", "WZ", "KLIENT"}})
        ASSERT_EQ(1, ExecSql("INSERT INTO starydok (ID, Typ, Alias, Wart) VALUES (?, ?, ?, ?)",
                             {id, typ, alias, 10.0}));

    SchemaReport r;
    ASSERT_TRUE(UpgradeFirmTables(StoredSchemaVersion(p), p, 0, &r)) << S(r.failures.join("; "));
    EXPECT_TRUE(r.failures.isEmpty()) << S(r.failures.join("; "));
    ExpectCompleteSchema(p);
    EXPECT_EQ(r.createdTables.size(), missingTables.size() + 1);  // and kursy
    EXPECT_TRUE(r.addedColumns.contains("staryzams.Ro"));
    EXPECT_EQ(StoredSchemaVersion(p), CurrentSchemaVersion);
    EXPECT_EQ(r.dataSteps, DataStepNumbers());

    TDataSet ds;
    ASSERT_TRUE(
        OpenQuery(ds, "SELECT Kod, Nazw, STAN, Anul FROM starytowary WHERE ID = ?", {"T.1"}));
    ASSERT_FALSE(ds.Eof());
    EXPECT_EQ(ds.Str("Nazw"), "Śruba");
    EXPECT_DOUBLE_EQ(ds.Float("STAN"), 12.5);
    EXPECT_EQ(ds.Str("Anul"), "N");  // the added row-state column is filled for old rows
    EXPECT_EQ(QueryValue("SELECT Ro FROM staryzams WHERE ID = ?", {"Z.1"}).toString(), "o");
    EXPECT_EQ(QueryValue("SELECT Ro FROM staryzamz WHERE ID = ?", {"Z.2"}).toString(), "ZAZ");
    EXPECT_EQ(QueryValue("SELECT Ro FROM starykom WHERE ID = ?", {"P.1"}).toString(), "T");
    EXPECT_EQ(QueryValue("SELECT Ro FROM starykom WHERE ID = ?", {"P.2"}).toString(), "");
    EXPECT_EQ(QueryValue("SELECT Ro FROM starykom WHERE ID = ?", {"P.3"}).toString(), "X");
    for (const auto& [id, kind] : {std::pair{"D.1", "W"}, std::pair{"D.2", "I"}, std::pair{"D.3", "I"},
                                   std::pair{"D.4", "W"}, std::pair{"D.5", ""}})
        EXPECT_EQ(QueryValue("SELECT WartRodz FROM starydok WHERE ID = ?", {id}).toString(),
                  QString(kind))
            << id;
    // The widened column takes its full width.
    ASSERT_EQ(1, ExecSql("UPDATE starytowary SET sn = ? WHERE ID = ?",
                         {QString(250, QChar(u'ż')), "T.1"}))
        << S(LastExecError);

    // At the current version nothing runs; version 2 replays the data steps and finds the
    // structure complete.
    SchemaReport none;
    ASSERT_TRUE(UpgradeFirmTables(CurrentSchemaVersion, p, 0, &none));
    EXPECT_TRUE(none.dataSteps.isEmpty());
    ASSERT_EQ(1, ExecSql("UPDATE staryzams SET Ro = '' WHERE ID = ?", {"Z.1"}));
    SchemaReport replay;
    ASSERT_TRUE(UpgradeFirmTables(2, p, 0, &replay)) << S(replay.failures.join("; "));
    EXPECT_EQ(replay.dataSteps, DataStepNumbers());
    EXPECT_TRUE(replay.createdTables.isEmpty() && replay.addedColumns.isEmpty() &&
                replay.createdIndexes.isEmpty() && replay.widenedColumns.isEmpty());
    EXPECT_EQ(QueryValue("SELECT Ro FROM staryzams WHERE ID = ?", {"Z.1"}).toString(), "o");
    EXPECT_EQ(StoredSchemaVersion(p), CurrentSchemaVersion);
}

// A firm of a version before an index was replaced by a wider one over the same leading columns:
// the upgrade drops the old one (the document lines' indexes another one leads with and the
// date's, which the date, rate label and state index replaces; the sales documents' due-date,
// sale-date and issue-date indexes and the purchases' due-date one, which indexes carrying the
// desktop's counted and summed columns replace; the payments' client order, which one carrying the
// cancelled mark replaces; the customer documents' kind and state, which one carrying the date and
// the cancelled mark replaces; the stocktaking lines' code order, which one carrying the tabs'
// columns replaces; the supplier orders' supplier index, which one carrying the list's order
// replaces; the sales documents' kind and client index, which one in the client lists' order
// replaces, an index of mixed directions that Firebird does not make; the clients' group and name
// indexes, which ones ending with the ID replace; the payments' channel and report index, which
// one in the report lists' order replaces; the sales documents' due-date index, which one carrying
// the issue day replaces, and the easy list's order index, which one carrying the payment columns
// replaces; the stocktaking lines' sheet and name order indexes, which ones carrying the tabs'
// columns replace; the goods' and the clients' one-column indexes, which ones ending with the ID
// replace; the letters' list order index, which one carrying the kind and the cancelled mark
// replaces, where the engine makes an index of mixed directions; the service orders' status page
// and client order indexes, which ones in the list's orders replace; the document lines' order
// index, which one carrying the lines' rates, prices and quantity replaces; the purchases' order
// index, which one carrying the cancelled mark replaces; the payments' date order index, the
// purchases' period index and the lines' card and period indexes, which ones carrying the
// cancelled mark and the sums' columns replace),
// keeps the rows and makes the new ones, and a
// firm made new, which replays every step, has none of them to drop.
TEST_P(FirmSetupTest, TheUpgradeDropsTheIndexesThatWiderOnesReplace) {
    struct Case {
        QString table;
        int version;  // the step that drops them
        QList<QStringList> dropped;
        QStringList kept;
        bool mixed = false;  // the kept index mixes directions
    };
    QList<Case> cases = {
        {"spec", 126, {{"IDf"}, {"IDwz"}, {"Kod", "PR"}, {"Data"}}, {"Data", "NVat", "Anul"}},
        {"faktury", 129, {{"Tpl"}, {"DSp"}, {"DWy", "Tpl", "Wart", "Zap", "Typ", "Anul"}},
         {"DWy", "Tpl", "Wart", "Zap", "Typ", "Anul", "RejPAR", "Kurs", "przel"}},
        {"zakupy", 130, {{"Tpl"}}, {"Tpl", "Wart", "Zap", "Anul"}},
        {"platn", 133, {{"Alias", "Data", "NrR", "ID"}}, {"Alias", "Data", "NrR", "ID", "Anul"}},
        {"zams", 140, {{"Ro", "Stan"}}, {"Ro", "Stan", "Data", "Anul"}},
        {"inwent", 141, {{"DoID", "Kod", "ID"}}, {"DoID", "Kod", "ID", "Sp", "Ka", "Wsk", "Gr", "Anul"}},
        {"zamz", 143, {{"Alias"}}, {"Alias", "ID", "Typ", "Dwy", "Anul"}},
        {"faktury", 147, {{"Typ", "Alias"}}, {"Typ", "Alias", "ID DESC", "Anul"}, true},
        {"klienci", 148, {{"Gr"}}, {"Gr", "ID"}},
        {"klienci", 160, {{"Alias", "ID"}}, {"Alias", "ID", "Anul"}},
        {"dok", 161, {{"Typ", "status", "Dwy", "Nr"}, {"Typ", "Nazw"}}, {"Typ", "status", "Dwy", "Nr", "ID", "Anul", "NrR"}},
        {"dok", 162, {{"Typ", "RejPAR"}}, {"Typ", "RejPAR", "ID", "Anul"}},
        {"ewid", 162, {{"Ro", "Alias"}, {"Ro", "Nr"}, {"Ro", "Str2"}}, {"Ro", "Str2", "IDe", "Kier", "Anul"}},
        {"towary", 163, {{"TU", "Kod"}}, {"TU", "Kod", "ID"}},
        {"bok", 163, {{"uz"}}, {"uz", "data", "id"}},
        {"spec", 165, {{"IDf", "Poz"}}, {"IDf", "Poz", "Anul", "NVat", "VAT", "CN", "CB", "il"}},
        {"dok", 167, {{"Typ", "RejPRO"}}, {"Typ", "RejPRO", "ID", "Anul", "status"}},
        {"ewid", 167, {{"Ro", "Okaz"}}, {"Ro", "Okaz", "IDe", "Kier", "Anul"}},
        {"zakupy", 173, {{"Dwy DESC", "Nr DESC", "ID DESC"}}, {"Dwy DESC", "Nr DESC", "ID DESC", "Anul DESC"}},
        {"platn", 149, {{"KB", "RapK"}}, {"KB", "RapK", "Data", "Nr", "ID"}},
        {"inwent", 149, {{"DoID", "Ark", "Poz"}, {"DoID", "Nazw", "ID"}},
         {"DoID", "Ark", "Poz", "ID", "Sp", "Ka", "Wsk", "Gr", "Anul"}},
        {"faktury", 149, {{"Tpl", "Wart", "Zap", "Typ", "Anul"}, {"DWy DESC", "Nr DESC", "ID DESC"}},
         {"Tpl", "Wart", "Zap", "Typ", "Anul", "DWy"}},
        {"ewid", 158, {{"Ro", "Data", "ik"}},
         {"Ro", "Data", "ik", "IDe", "Anul", "Str1", "Str2", "Str3", "Str4", "Str5", "Str6", "Str7"}},
        {"platn", 182, {{"Data", "NrR", "ID"}}, {"Data", "NrR", "ID", "Anul"}},
        {"zakupy", 182, {{"Dwy"}}, {"Dwy", "Anul", "Wal", "Wart", "Zap", "Tpl"}},
        {"spec", 182, {{"Kod", "Mag", "PR", "Data"}, {"Kod", "PR", "Data"}}, {"Kod", "PR", "Data", "Anul", "Typ", "il"}},
    };
    // MariaDB's name indexes are its search forms' too: they stay.
    if (dialect() != SqlDialect::MySql) {
        cases.append({"klienci", 148, {{"Alias"}, {"Nazw"}}, {"Alias", "ID", "Anul"}});
        for (const char* column : {"Nazw", "Kat"}) cases.append({"towary", 153, {{column}}, {column, "ID"}});
        for (const char* column : {"Mias", "NIP", "Ulic"}) cases.append({"klienci", 153, {{column}}, {column, "ID"}});
    }
    if (dialect() != SqlDialect::Firebird)
        cases.append({"wind", 157, {{"DoID", "Data DESC", "NrR DESC", "ID"}},
                      {"DoID", "Data DESC", "NrR DESC", "ID", "Ro", "Anul"}, true});
    ASSERT_TRUE(CreateDefaultFirm()) << S(LastExecError);
    for (const Case& c : cases) {
        const TableDef* t = FindTable(c.table);
        ASSERT_TRUE(t);
        for (const QStringList& columns : c.dropped)
            ASSERT_EQ(1, ExecSql(CreateIndexSql(*t, IndexDef{columns}, "firma", dialect())))
                << S(c.table + ": " + LastExecError);
    }
    ASSERT_EQ(1, InsertRow("spec", {{"ID", QString("L.1")}, {"IDf", QString("F.1")}, {"Data", QString("20261201")}}))
        << S(LastExecError);
    ASSERT_EQ(1, InsertRow("faktury", {{"ID", QString("F.1")}, {"Tpl", QString("20261215")}, {"Wart", 12.5}}))
        << S(LastExecError);
    ASSERT_EQ(1, ExecSql("UPDATE firmy SET WersBaza = 125"));
    for (int version : {125, 2}) {
        SCOPED_TRACE(version);
        SchemaReport r;
        ASSERT_TRUE(UpgradeFirmTables(version, "firma", 0, &r)) << S(LastExecError);
        EXPECT_TRUE(r.failures.isEmpty()) << S(r.failures.join("; "));
        for (const Case& c : cases) {
            SCOPED_TRACE(S(c.table));
            EXPECT_TRUE(r.dataSteps.contains(c.version));
            LiveSchema live;
            ASSERT_TRUE(live.Read(0, {"firma" + c.table}));
            const LiveTable* lt = live.Table("firma" + c.table);
            ASSERT_TRUE(lt);
            for (const QStringList& columns : c.dropped) EXPECT_FALSE(lt->IndexOn(columns)) << S(columns.join(","));
            EXPECT_EQ(bool(lt->IndexOn(c.kept)), !c.mixed || dialect() != SqlDialect::Firebird);
        }
        EXPECT_EQ(QueryValue("SELECT IDf FROM firmaspec WHERE ID = ?", {"L.1"}).toString(), "F.1");
        EXPECT_EQ(QueryValue("SELECT Wart FROM firmafaktury WHERE Tpl = ?", {"20261215"}).toDouble(), 12.5);
        ExpectCompleteSchema("firma");
    }
}

// A firm of before, whose triggers of the desktop's sums marked every write's days, gets the
// triggers of now under their names, and those of before go; the sums they kept stay (counted
// on from their marks, not anew) and hold what a count of every day gives, after writes before
// the upgrade and after it.
TEST_P(FirmSetupTest, TheUpgradeMakesTheDesktopSumsTriggersAgainAndKeepsTheirSums) {
    ASSERT_TRUE(CreateDefaultFirm()) << S(LastExecError);
    const QString p = "firma";
    const auto triggers = [&] {
        QSet<QString> there;
        EXPECT_TRUE(TablesAndTriggersThere(DaySumsTriggerNames(p) + DaySumsTriggerNames(p, true), 0, &there));
        return QStringList(there.begin(), there.end());
    };
    const auto invoice = [](const QString& id, const QString& day, double value, const char* anul) {
        ASSERT_EQ(1, InsertRow("faktury", {{"ID", id}, {"Typ", QString("VAT")}, {"DWy", day}, {"DSp", day},
                                           {"Tpl", day}, {"Wart", value}, {"Zap", 0.0}, {"Kurs", 1.0},
                                           {"Anul", QString(anul)}}))
            << S(LastExecError);
    };
    invoice("F.1", "20261201", 100, "N");
    invoice("F.2", "20261202", 50, "N");
    ASSERT_EQ(1, InsertRow("zakupy", {{"ID", QString("Z.1")}, {"Tpl", QString("20261203")}, {"Wart", 40.0},
                                      {"Zap", 0.0}, {"Anul", QString("N")}}));
    ASSERT_TRUE(UpdateDesktopSums()) << S(LastExecError);
    // The firm of before: its triggers, which mark the days of the row's every write.
    for (const QString& n : DaySumsTriggerNames(p)) ASSERT_EQ(1, ExecSql("DROP TRIGGER " + n));
    const QList<std::tuple<QString, QStringList, QStringList>> watched = {
        {"faktury", {"W", "T", "S"}, {"DWy", "Tpl", "DSp"}}, {"zakupy", {"Z"}, {"Tpl"}}, {"zams", {"O"}, {"Data"}}};
    const QStringList former = DaySumsTriggerNames(p, true);
    int made = 0;
    for (const auto& [table, kinds, days] : watched)
        for (const char* ev : {"i", "u", "d"}) {
            QString body;
            for (int i = 0; i < kinds.size(); ++i)
                for (const QString row : {"NEW", "OLD"})
                    if (ev[0] == 'u' || (row == "NEW") == (ev[0] == 'i'))
                        body += "INSERT INTO firmapulznaki (ID, Ro, Dz) VALUES (" + TriggerNewIdSql(dialect()) +
                                ", '" + kinds[i] + "', " + row + "." + days[i] + "); ";
            ASSERT_EQ(1, ExecSql(AfterRowTrigger(former[made++], p + table, ev, body,
                                                 TriggerChangedSql(days + QStringList{"Anul"}, dialect()), 91,
                                                 dialect())))
                << S(LastExecError);
        }
    ASSERT_EQ(triggers().size(), 9);
    // Writes marked by them: a payment, a draft, a document cancelled, a new purchase.
    ASSERT_EQ(1, ExecSql("UPDATE firmafaktury SET Zap = ? WHERE ID = ?", {100.0, "F.1"}));
    invoice("F.3", "20261201", 70, "T");
    ASSERT_EQ(1, ExecSql("UPDATE firmafaktury SET Anul = ? WHERE ID = ?", {"T", "F.2"}));
    ASSERT_EQ(1, InsertRow("zakupy", {{"ID", QString("Z.2")}, {"Tpl", QString("20261203")}, {"Wart", 9.0},
                                      {"Zap", 0.0}, {"Anul", QString("N")}}));
    QStringList formerSorted = former;
    std::sort(formerSorted.begin(), formerSorted.end());
    // A server user that may not make triggers upgrades the firm without them: those of before
    // stay and keep its sums.
    if (dialect() == SqlDialect::MySql) {
        const ConnectionSettings limited = test::UserWithoutTriggerRight(db_->Settings());
        if (HasFatalFailure()) return;
        ASSERT_TRUE(DM1->OpenSecond(limited)) << S(LastExecError);
        ASSERT_EQ(1, ExecSql("UPDATE firmy SET WersBaza = 150"));
        SchemaReport r;
        EXPECT_TRUE(UpgradeFirmTables(150, p, 2, &r)) << S(LastExecError);
        EXPECT_TRUE(r.failures.isEmpty()) << S(r.failures.join("; "));
        QStringList kept = triggers();
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(kept, formerSorted);
        EXPECT_TRUE(UpdateDesktopSums(2)) << S(LastExecError);
        DM1->CloseSecond();
        test::DropUserWithoutTriggerRight();
    }
    ASSERT_EQ(1, ExecSql("UPDATE firmy SET WersBaza = 150"));
    SchemaReport r;
    ASSERT_TRUE(UpgradeFirmTables(150, p, 0, &r)) << S(LastExecError);
    EXPECT_TRUE(r.failures.isEmpty()) << S(r.failures.join("; "));
    EXPECT_TRUE(r.dataSteps.contains(151));
    QStringList now = triggers(), expected = DaySumsTriggerNames(p);
    std::sort(now.begin(), now.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(now, expected);
    // The step after it counts the sums anew for the payment calendar's (below).
    EXPECT_TRUE(r.dataSteps.contains(152));
    // The sums' rows as the marks keep them and as a count of every day gives them.
    const auto sums = [] {
        QStringList rows;
        for (const char* t : {"pulsumw", "pulsumt", "pulsums", "pulsumz", "pulsumo"}) {
            TDataSet ds;
            EXPECT_TRUE(OpenQuery(ds, "SELECT * FROM " + Tab(t) + " ORDER BY ID"));
            for (; !ds.Eof(); ds.Next()) {
                QStringList row{t};
                row << ds.Field(0).toString().trimmed();
                for (int i = 1; i < ds.FieldCount(); ++i) row << QString::number(ds.Field(i).toDouble(), 'f', 2);
                rows << row.join(" ");
            }
        }
        return rows;
    };
    const auto expectCounted = [&](const char* after) {
        SCOPED_TRACE(after);
        ASSERT_TRUE(UpdateDesktopSums()) << S(LastExecError);
        const QStringList kept = sums();
        ASSERT_EQ(1, ExecSql("DELETE FROM firmapulznaki WHERE ID = ?", {"#"}));
        ASSERT_TRUE(UpdateDesktopSums()) << S(LastExecError);
        EXPECT_EQ(kept, sums());
        EXPECT_FALSE(kept.isEmpty());
    };
    expectCounted("the upgrade");
    ASSERT_EQ(1, ExecSql("UPDATE firmafaktury SET Anul = ?, Zap = ? WHERE ID = ?", {"N", 30.0, "F.3"}));
    ASSERT_EQ(1, ExecSql("DELETE FROM firmazakupy WHERE ID = ?", {"Z.1"}));
    expectCounted("writes after it");
}

// A firm of before the payment calendar's sums were kept beside the payments due: the upgrade
// has them counted anew at the next reading, each due day's count and rest to pay of the
// unpaid documents, and of the purchases those paid up to a rounding difference.
TEST_P(FirmSetupTest, TheUpgradeHasTheCalendarsSumsCountedAtTheNextReading) {
    ASSERT_TRUE(CreateDefaultFirm()) << S(LastExecError);
    struct Doc {
        const char* table;
        const char* id;
        const char* typ;
        const char* tpl;
        double wart, zap;
    };
    for (const Doc& d : {Doc{"faktury", "F.1", "VAT", "20261201", 100, 30}, Doc{"faktury", "F.2", "VAT", "20261201", 50.006, 0},
                         Doc{"faktury", "F.3", "PRO", "20261201", 70, 0}, Doc{"faktury", "F.4", "VAT", "20261202", 20, 20},
                         Doc{"zakupy", "Z.1", "", "20261203", 40, 39.999}, Doc{"zakupy", "Z.2", "", "20261203", 9, 0}}) {
        Row r{{"ID", QString(d.id)}, {"Tpl", QString(d.tpl)}, {"Wart", d.wart}, {"Zap", d.zap}, {"Anul", QString("N")}};
        if (QString(d.table) == "faktury") r << std::pair{QString("Typ"), QVariant(QString(d.typ))};
        ASSERT_EQ(1, InsertRow(d.table, r)) << S(LastExecError);
    }
    ASSERT_TRUE(UpdateDesktopSums()) << S(LastExecError);
    // As the firm of before kept them: the new columns empty beside the counts.
    ASSERT_EQ(1, ExecSql("UPDATE firmapulsumt SET DN = NULL, DS = NULL"));
    ASSERT_EQ(1, ExecSql("UPDATE firmapulsumz SET DN = NULL, DS = NULL, NU = NULL"));
    ASSERT_EQ(1, ExecSql("UPDATE firmy SET WersBaza = 151"));
    SchemaReport r;
    ASSERT_TRUE(UpgradeFirmTables(151, "firma", 0, &r)) << S(LastExecError);
    EXPECT_TRUE(r.failures.isEmpty()) << S(r.failures.join("; "));
    EXPECT_EQ(r.dataSteps, (QList<int>{152, 153, 153, 155, 157, 158, 160, 161, 162, 162, 163, 163,
                                       164, 165, 167, 167, 172, 173, 174, 182, 182, 182}));
    ASSERT_TRUE(UpdateDesktopSums()) << S(LastExecError);
    const auto rows = [](const QString& sql) {
        QStringList out;
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, sql)) << S(LastExecError);
        for (; !ds.Eof(); ds.Next()) {
            QStringList row{ds.Field(0).toString().trimmed()};
            for (int i = 1; i < ds.FieldCount(); ++i) row << QString::number(ds.Field(i).toDouble(), 'f', 2);
            out << row.join(" ");
        }
        return out;
    };
    EXPECT_EQ(rows("SELECT ID, N, DN, DS FROM firmapulsumt ORDER BY ID"), QStringList{"20261201 2.00 2.00 120.01"});
    EXPECT_EQ(rows("SELECT ID, N, DN, DS, NU FROM firmapulsumz ORDER BY ID"), QStringList{"20261203 1.00 2.00 9.00 1.00"});
}

// A firm of before, whose stocktaking lines keep no tab: the upgrade adds the column, sets each
// line's tab by its quantities at 3 decimals (a hundredth and nine thousandths apart, within the
// rounding and across it, a quantity missing), leaves the headers without one and makes the
// indexes of the tabs' lists.
TEST_P(FirmSetupTest, TheUpgradeSetsTheTabOfEveryStocktakingLine) {
    ASSERT_TRUE(CreateDefaultFirm()) << S(LastExecError);
    TableDef old = *FindTable("inwent");
    old.columns.erase(std::remove_if(old.columns.begin(), old.columns.end(),
                                     [](const ColumnDef& c) { return c.name == "Zakl"; }),
                      old.columns.end());
    old.indexes.erase(std::remove_if(old.indexes.begin(), old.indexes.end(),
                                     [](const IndexDef& i) { return i.columns.contains("Zakl"); }),
                      old.indexes.end());
    ASSERT_EQ(1, ExecSql("DROP TABLE firmainwent"));
    ASSERT_EQ(1, ExecSql(CreateTableSql(old, "firma", dialect()))) << S(LastExecError);
    struct Line {
        const char* id;
        QVariant sp, ka;
        const char* tab;
    };
    const QList<Line> lines = {
        {"L1", 1.0, 1.0, "Z"},         {"L2", 1.025, 1.015, "N"},      {"L3", 1.024, 1.015, "N"},
        {"L4", 1.006, 1.015, "B"},     {"L5", 1.005, 1.015, "B"},      {"L6", 1.0004, 1.0001, "Z"},
        {"L7", 2.0006, 2.0004, "N"},   {"L8", -1.5, -1.4996, "Z"},     {"L9", QVariant(), 1.0, "I"},
        {"L10", 1.0, QVariant(), "I"}, {"S", 0.0, 0.0, ""},
    };
    for (const Line& l : lines)
        ASSERT_EQ(1, InsertRow("inwent", {{"ID", QString(l.id)}, {"DoID", QString("S")}, {"Sp", l.sp}, {"Ka", l.ka},
                                          {"Anul", QString("N")}, {"Wers", 0}}))
            << S(LastExecError);
    ASSERT_EQ(1, ExecSql("UPDATE firmy SET WersBaza = 154"));
    SchemaReport r;
    ASSERT_TRUE(UpgradeFirmTables(154, "firma", 0, &r)) << S(LastExecError);
    EXPECT_TRUE(r.failures.isEmpty()) << S(r.failures.join("; "));
    EXPECT_TRUE(r.dataSteps.contains(155));
    for (const Line& l : lines)
        EXPECT_EQ(S(QueryValue("SELECT Zakl FROM firmainwent WHERE ID = ?", {l.id}).toString()), l.tab) << l.id;
    ExpectCompleteSchema("firma");
}

// An index is found only over its columns in their directions: the catalogue of each engine
// tells a descending column from an ascending one. Firebird makes no index that mixes them.
TEST_P(FirmSetupTest, AnIndexIsFoundOnlyInTheDirectionsOfItsColumns) {
    ASSERT_TRUE(CreateDefaultFirm()) << S(LastExecError);
    const TableDef* zakupy = FindTable("zakupy");
    struct Case {
        QStringList made, otherWay;
        bool onFirebird;
    };
    const QList<Case> cases = {
        {{"Fak DESC", "Dfa DESC"}, {"Fak", "Dfa"}, true},
        {{"Fak", "Dfa DESC"}, {"Fak", "Dfa"}, false},
        {{"Fak DESC", "Dfa"}, {"Fak DESC", "Dfa DESC"}, false},
        {{"Fak", "Dfa"}, {"Fak DESC", "Dfa DESC"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(S(c.made.join(",")));
        const IndexDef index{c.made};
        const bool made = !IndexServedByAnother(*zakupy, index, dialect());
        EXPECT_EQ(made, dialect() != SqlDialect::Firebird || c.onFirebird);
        if (made) ASSERT_EQ(1, ExecSql(CreateIndexSql(*zakupy, index, "firma", dialect()))) << S(LastExecError);
        LiveSchema live;
        ASSERT_TRUE(live.Read(0, {"firmazakupy"}));
        const LiveTable* lt = live.Table("firmazakupy");
        ASSERT_TRUE(lt);
        EXPECT_EQ(lt->IndexOn(c.made) != nullptr, made);
        EXPECT_FALSE(lt->IndexOn(c.otherWay));
        if (made) {
            const QString name = IndexName(*zakupy, index, "firma");
            ASSERT_EQ(1, ExecSql(dialect() == SqlDialect::MySql ? "DROP INDEX " + name + " ON firmazakupy"
                                                                : "DROP INDEX " + name))
                << S(LastExecError);
        }
    }
}

// A firm of the version before the registers' order and value indexes gets them from the upgrade,
// in their directions, beside an index over the same columns running the other way.
TEST_P(FirmSetupTest, TheUpgradeMakesTheRegistersOrderAndValueIndexes) {
    ASSERT_TRUE(CreateDefaultFirm()) << S(LastExecError);
    const TableDef* faktury = FindTable("faktury");
    const TableDef* zakupy = FindTable("zakupy");
    const auto orderAt = std::find_if(faktury->indexes.begin(), faktury->indexes.end(),
                                      [](const IndexDef& i) { return i.columns.first() == "DWy DESC"; });
    ASSERT_NE(orderAt, faktury->indexes.end());
    const IndexDef order = *orderAt;
    const IndexDef value{{"Wart"}};
    const auto purchaseOrderAt = std::find_if(zakupy->indexes.begin(), zakupy->indexes.end(),
                                              [](const IndexDef& i) { return i.columns.first() == "Dwy DESC"; });
    ASSERT_NE(purchaseOrderAt, zakupy->indexes.end());
    const IndexDef purchaseOrder = *purchaseOrderAt;
    QStringList ascending;
    for (const QString& c : order.columns) ascending << IndexEntryColumn(c);
    const bool orderMade = dialect() != SqlDialect::Firebird;
    auto drop = [&](const QString& index, const QString& table) {
        return dialect() == SqlDialect::MySql ? "DROP INDEX " + index + " ON " + table : "DROP INDEX " + index;
    };
    if (orderMade) {
        ASSERT_EQ(1, ExecSql(drop(IndexName(*faktury, order, "firma"), "firmafaktury"))) << S(LastExecError);
        ASSERT_EQ(1, ExecSql(CreateIndexSql(*faktury, IndexDef{ascending}, "firma", dialect())))
            << S(LastExecError);
    }
    ASSERT_EQ(1, ExecSql(drop(IndexName(*zakupy, value, "firma"), "firmazakupy"))) << S(LastExecError);
    // The purchase register's order runs one way: every engine keeps it, Firebird descending.
    ASSERT_EQ(1, ExecSql(drop(IndexName(*zakupy, purchaseOrder, "firma"), "firmazakupy"))) << S(LastExecError);
    ASSERT_EQ(1, ExecSql("UPDATE firmy SET WersBaza = 126"));

    SchemaReport r;
    ASSERT_TRUE(UpgradeFirmTables(126, "firma", 0, &r)) << S(LastExecError);
    EXPECT_TRUE(r.failures.isEmpty()) << S(r.failures.join("; "));
    QStringList expected{IndexName(*zakupy, value, "firma"), IndexName(*zakupy, purchaseOrder, "firma")};
    if (orderMade) expected << IndexName(*faktury, order, "firma");
    QStringList created = r.createdIndexes;
    created.sort();
    expected.sort();
    EXPECT_EQ(created, expected);
    EXPECT_EQ(StoredSchemaVersion("firma"), CurrentSchemaVersion);
    LiveSchema live;
    ASSERT_TRUE(live.Read(0, {"firmafaktury", "firmazakupy"}));
    EXPECT_EQ(live.Table("firmafaktury")->IndexOn(order.columns) != nullptr, orderMade);
    EXPECT_TRUE(live.Table("firmazakupy")->IndexOn({"Wart"}));
    EXPECT_TRUE(live.Table("firmazakupy")->IndexOn(purchaseOrder.columns));
    ExpectCompleteSchema("firma");

    // An index of the declared name counts as made, whatever direction the server lists (one
    // that keeps a single direction lists DESC columns ascending): it is not made again.
    ASSERT_EQ(1, ExecSql(drop(IndexName(*zakupy, value, "firma"), "firmazakupy"))) << S(LastExecError);
    const QString otherWay = CreateIndexSql(*zakupy, IndexDef{{"Wart DESC"}}, "firma", dialect())
                                 .replace(IndexName(*zakupy, IndexDef{{"Wart DESC"}}, "firma"),
                                          IndexName(*zakupy, value, "firma"));
    ASSERT_EQ(1, ExecSql(otherWay)) << S(otherWay) << S(LastExecError);
    SchemaReport again;
    ASSERT_TRUE(CreateFirmTables("firma", 0, &again)) << S(LastExecError);
    EXPECT_TRUE(again.createdIndexes.isEmpty() && again.failures.isEmpty()) << S(again.failures.join("; "));
}

TEST_P(FirmSetupTest, AHalfMadeFirmIsCompletedByRunningTheCreationAgain) {
    ASSERT_TRUE(CreateFirmTables("firma"));
    ASSERT_EQ(1, ExecSql("DROP TABLE firmaplatny"));
    const TableDef* towary = FindTable("towary");
    ASSERT_EQ(1,
              ExecSql(dialect() == SqlDialect::MySql
                          ? "DROP INDEX " + IndexName(*towary, towary->indexes.first(), "firma") +
                                " ON firmatowary"
                          : "DROP INDEX " + IndexName(*towary, towary->indexes.first(), "firma")))
        << S(LastExecError);
    SchemaReport r;
    ASSERT_TRUE(CreateFirmTables("firma", 0, &r)) << S(LastExecError);
    EXPECT_EQ(r.createdTables, QStringList{"firmaplatny"});
    EXPECT_TRUE(r.createdIndexes.contains(IndexName(*towary, towary->indexes.first(), "firma")));
    ExpectCompleteSchema("firma");
}

// SQLite counts, for the tables of the long lists, the changes of each column and the rows added
// or removed, in the writing transaction, whoever writes: a write of the value a column holds
// and a rolled-back write count nothing. A column the firm gets later, and a trigger gone, are
// counted again once the creation runs again. The servers keep no counts.
TEST_P(FirmSetupTest, TheLongListsTablesCountTheirChanges) {
    ASSERT_TRUE(CreateFirmTables("firma"));
    if (dialect() != SqlDialect::SQLite) GTEST_SKIP() << "the counts are SQLite's";
    const auto counted = [&](const char* table, const char* column) {
        return Count(QString("SELECT COALESCE(SUM(N), 0) FROM ") + ListChangesTable +
                         " WHERE TABELA = ? AND KOLUMNA = ?",
                     {QString(table), QString(column)});
    };
    ASSERT_EQ(1, ExecSql("INSERT INTO firmatowary (ID, Kod, Nazw, STAN) VALUES ('T.1', 'K1', "
                         "'Śruba', 1)"));
    ASSERT_EQ(1, ExecSql("INSERT INTO firmaklienci (ID, Alias, Nazw) VALUES ('K.1', 'A', 'B')"));
    EXPECT_EQ(counted("FIRMATOWARY", "*"), 1);
    EXPECT_EQ(counted("FIRMAKLIENCI", "*"), 1);
    ASSERT_EQ(1, ExecSql("UPDATE firmatowary SET Nazw = 'Śruba', STAN = 1 WHERE ID = 'T.1'"));
    EXPECT_EQ(counted("FIRMATOWARY", "NAZW") + counted("FIRMATOWARY", "STAN"), 0);
    ASSERT_EQ(1, ExecSql("UPDATE firmatowary SET Nazw = 'Wkręt', STAN = NULL WHERE ID = 'T.1'"));
    EXPECT_EQ(counted("FIRMATOWARY", "NAZW"), 1);
    EXPECT_EQ(counted("FIRMATOWARY", "STAN"), 1);
    {
        Transaction tx;
        ASSERT_EQ(1, ExecSql("UPDATE firmatowary SET Kod = 'K2' WHERE ID = 'T.1'"));
        tx.Rollback();
    }
    EXPECT_EQ(counted("FIRMATOWARY", "KOD"), 0);
    ASSERT_EQ(1, ExecSql("DELETE FROM firmatowary WHERE ID = 'T.1'"));
    EXPECT_EQ(counted("FIRMATOWARY", "*"), 2);
    // A column of a later version and a trigger lost: made again by the creation.
    ASSERT_EQ(1, ExecSql("ALTER TABLE firmatowary ADD COLUMN Nowa TEXT"));
    ASSERT_EQ(1, ExecSql("DROP TRIGGER " + ListChangeTriggerName("firmatowary", "Nazw")));
    ASSERT_TRUE(CreateFirmTables("firma")) << S(LastExecError);
    ASSERT_EQ(1, ExecSql("INSERT INTO firmatowary (ID, Kod, Nazw) VALUES ('T.2', 'K2', 'A')"));
    ASSERT_EQ(1, ExecSql("UPDATE firmatowary SET Nazw = 'B', Nowa = 'x' WHERE ID = 'T.2'"));
    EXPECT_EQ(counted("FIRMATOWARY", "NAZW"), 2);
    EXPECT_EQ(counted("FIRMATOWARY", "NOWA"), 1);
}

// SQLite records, for the tables of the long lists (the payments among them), each change of a
// text column's value row by row (the row's ID, the value before and after) beside the counts: a
// write of the value a column holds, a rolled-back write and a number column record nothing. A
// firm of before gets the payments' counts and the moves by the upgrade.
TEST_P(FirmSetupTest, TheLongListsTablesRecordTheMovesOfTheirRows) {
    ASSERT_TRUE(CreateDefaultFirm()) << S(LastExecError);
    if (dialect() != SqlDialect::SQLite) GTEST_SKIP() << "the moves are SQLite's";
    const auto moves = [] {
        QStringList out;
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, QString("SELECT TABELA, KOLUMNA, ID, STARA, NOWA FROM ") +
                                      ListMovesTable + " ORDER BY NR"))
            << S(LastExecError);
        for (; !ds.Eof(); ds.Next())
            out << QStringList{ds.Str("TABELA"), ds.Str("KOLUMNA"), ds.Str("ID"), ds.Str("STARA"),
                               ds.Str("NOWA")}
                       .join(" ");
        return out;
    };
    const auto write = [&] {
        ASSERT_EQ(1, ExecSql("INSERT INTO firmaplatn (ID, Alias, Wart, Data) VALUES ('P.1', 'Kowal', "
                             "10, '20261201')"));
        ASSERT_EQ(1, ExecSql("UPDATE firmaplatn SET Alias = 'Nowak', Wart = 20 WHERE ID = 'P.1'"));
        ASSERT_EQ(1, ExecSql("UPDATE firmaplatn SET Alias = 'Nowak' WHERE ID = 'P.1'"));
        {
            Transaction tx;
            ASSERT_EQ(1, ExecSql("UPDATE firmaplatn SET Alias = 'Zawada' WHERE ID = 'P.1'"));
            tx.Rollback();
        }
        ASSERT_EQ(1, ExecSql("INSERT INTO firmatowary (ID, Kod, Nazw) VALUES ('T.1', 'K1', 'Śruba')"));
        ASSERT_EQ(1, ExecSql("UPDATE firmatowary SET Nazw = 'Wkręt', STAN = 3 WHERE ID = 'T.1'"));
    };
    // The writes' moves: a changed text recorded once with its values before and after, an
    // unchanged one and a rolled-back one not at all; the payments' alias counted once.
    const auto writeAndCheck = [&] {
        write();
        if (HasFatalFailure()) return;
        EXPECT_EQ(moves(), (QStringList{"FIRMAPLATN ALIAS P.1 Kowal Nowak",
                                        QString::fromUtf8("FIRMATOWARY NAZW T.1 Śruba Wkręt")}));
        EXPECT_EQ(Count(QString("SELECT N FROM ") + ListChangesTable +
                        " WHERE TABELA = 'FIRMAPLATN' AND KOLUMNA = 'ALIAS'"),
                  1);
    };
    writeAndCheck();
    // A firm of before the moves: its upgrade makes them, and the payments' counts.
    ASSERT_EQ(1, ExecSql("DELETE FROM firmaplatn"));
    ASSERT_EQ(1, ExecSql("DELETE FROM firmatowary"));
    TDataSet ds;
    ASSERT_TRUE(OpenQuery(ds, "SELECT name FROM sqlite_master WHERE type = 'trigger' AND (name LIKE "
                              "'%!_zlr!_%' ESCAPE '!' OR tbl_name = 'firmaplatn')"));
    QStringList triggers;
    for (; !ds.Eof(); ds.Next()) triggers << ds.Str("name");
    ds.Close();
    for (const QString& t : triggers) ASSERT_EQ(1, ExecSql("DROP TRIGGER " + t)) << S(t);
    ASSERT_EQ(1, ExecSql(QString("DROP TABLE ") + ListMovesTable));
    ASSERT_EQ(1, ExecSql(QString("DROP TABLE ") + ListPositionsTable));
    ASSERT_EQ(1, ExecSql(QString("DELETE FROM ") + ListChangesTable));
    ASSERT_EQ(1, ExecSql("UPDATE firmy SET WersBaza = 173"));
    SchemaReport r;
    ASSERT_TRUE(UpgradeFirmTables(173, "firma", 0, &r)) << S(LastExecError);
    EXPECT_TRUE(r.failures.isEmpty()) << S(r.failures.join("; "));
    EXPECT_EQ(r.dataSteps, (QList<int>{174, 182, 182, 182}));
    writeAndCheck();
}

// SQLite counts the changes of the stocktakings' lines too (their search by the code keeps the
// positions of its order between sessions): a line added, its count and its mark written, and
// the mark's move recorded; a firm of before gets the lines' triggers by the upgrade.
TEST_P(FirmSetupTest, TheStocktakingLinesCountTheirChangesFromTheUpgrade) {
    ASSERT_TRUE(CreateFirmTables("firma"));
    if (dialect() != SqlDialect::SQLite) GTEST_SKIP() << "the counts are SQLite's";
    // A firm of before: the lines' table without its triggers.
    TDataSet ds;
    ASSERT_TRUE(OpenQuery(ds, "SELECT name FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'firmainwent'"));
    QStringList triggers;
    for (; !ds.Eof(); ds.Next()) triggers << ds.Str("name");
    ds.Close();
    ASSERT_FALSE(triggers.isEmpty());
    for (const QString& t : triggers) ASSERT_EQ(1, ExecSql("DROP TRIGGER " + t)) << S(t);
    ASSERT_EQ(1, ExecSql("UPDATE firmy SET WersBaza = 176"));
    SchemaReport r;
    ASSERT_TRUE(UpgradeFirmTables(176, "firma", 0, &r)) << S(LastExecError);
    EXPECT_TRUE(r.failures.isEmpty()) << S(r.failures.join("; "));
    ASSERT_EQ(1, ExecSql("INSERT INTO firmainwent (ID, DoID, Ark, Poz, Kod, Ka, Sp, Anul) VALUES "
                         "('L.1', 'S', 1, 1, 'K1', 2, 0, 'N')"));
    ASSERT_EQ(1, ExecSql("UPDATE firmainwent SET Sp = 2, Wsk = 'T' WHERE ID = 'L.1'"));
    ASSERT_EQ(1, ExecSql("UPDATE firmainwent SET Sp = 2 WHERE ID = 'L.1'"));
    const auto counted = [&](const char* column) {
        return Count(QString("SELECT COALESCE(SUM(N), 0) FROM ") + ListChangesTable +
                         " WHERE TABELA = 'FIRMAINWENT' AND KOLUMNA = ?",
                     {QString(column)});
    };
    EXPECT_EQ(counted("*"), 1);
    EXPECT_EQ(counted("SP"), 1);
    EXPECT_EQ(counted("WSK"), 1);
    EXPECT_EQ(Count(QString("SELECT COUNT(*) FROM ") + ListMovesTable +
                    " WHERE TABELA = 'FIRMAINWENT' AND KOLUMNA = 'WSK' AND ID = 'L.1' AND NOWA = 'T'"),
              1);
}

TEST_P(FirmSetupTest, TwoFirmsInOneDatabaseStayApart) {
    ASSERT_TRUE(CreateDefaultFirm()) << S(LastExecError);
    ASSERT_EQ(1, ExecSql("INSERT INTO firmy (ID, NS, Alias, WersBaza) VALUES (?, ?, ?, ?)",
                         {"F.2", "Druga", "Druga", 1}));
    ASSERT_TRUE(CreateFirmTables("Druga")) << S(LastExecError);
    ASSERT_TRUE(SeedDefaultDictionaries("Druga")) << S(LastExecError);
    ASSERT_TRUE(UpgradeFirmTables(StoredSchemaVersion("druga"), "Druga"));
    ExpectCompleteSchema("druga");
    EXPECT_EQ(StoredSchemaVersion("druga"), CurrentSchemaVersion);

    // The same goods code in the same warehouse is a card in each firm.
    for (const QString& p : {QString("firma"), QString("druga")})
        ASSERT_EQ(1, ExecSql("INSERT INTO " + p + "towary (ID, Kod, Mag, Nazw) VALUES (?, ?, ?, ?)",
                             {"T." + p, "K1", "1", p}))
            << S(LastExecError);
    EXPECT_EQ(
        0, ExecSql("INSERT INTO firmatowary (ID, Kod, Mag) VALUES (?, ?, ?)", {"T.x", "K1", "1"}));
    EXPECT_EQ(QueryValue("SELECT Nazw FROM druga"
                         "towary WHERE Kod = 'K1'")
                  .toString(),
              "druga");
    ASSERT_EQ(1, ExecSql("DELETE FROM firmadefs WHERE Pole = ?", {"JM"}));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM firmadefs WHERE Pole = 'JM'"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM drugadefs WHERE Pole = 'JM'"), 5);
    // One firm's upgrade records only its own version.
    ASSERT_EQ(1, ExecSql("UPDATE firmy SET WersBaza = 5"));
    ASSERT_TRUE(UpgradeFirmTables(5, "druga"));
    EXPECT_EQ(StoredSchemaVersion("druga"), CurrentSchemaVersion);
    EXPECT_EQ(StoredSchemaVersion("firma"), 5);
}

TEST_P(FirmSetupTest, AnAliasThatIsNotASafeIdentifierIsRefusedBeforeAnySql) {
    for (const QString& alias : {QString("zła firma"), QString("x; DROP TABLE firmy"),
                                 QString(21, QChar('a')), QString("9lives")}) {
        LastExecError.clear();
        EXPECT_FALSE(CreateFirmTables(alias)) << S(alias);
        EXPECT_FALSE(LastExecError.isEmpty());
        EXPECT_EQ(LastExecError, FirmPrefixProblem(alias));
        EXPECT_FALSE(SeedDefaultDictionaries(alias));
        EXPECT_FALSE(EnsureDefaultCurrencies(alias));
        EXPECT_FALSE(UpgradeFirmTables(2, alias));
    }
    LiveSchema live;
    ASSERT_TRUE(live.Read());
    EXPECT_TRUE(live.TableNames().isEmpty()) << S(live.TableNames().join(","));
}

INSTANTIATE_TEST_SUITE_P(Engines, FirmSetupTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
