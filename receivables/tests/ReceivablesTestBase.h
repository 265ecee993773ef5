/*
 * Gives a receivables test its starting state and the means to look at the result. SetUp layers
 * the tables, the session and the global Fkontrol on the database of EngineTest, and TearDown
 * takes them down before that database goes. The Add helpers write rows directly with InsertRow,
 * so a test starts from stored data without passing through a screen. After the code under test
 * has run, Col, Txt, Num and Count read the tables back.
 */
#pragma once
// The fixture of the receivables tests: a fresh database of each engine with the schema's tables
// the receivables touch, the session of a plain firm with every right, a shared-services object,
// and helpers that add clients, sales documents, purchases and rates.
#include <gtest/gtest.h>

#include <memory>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/SaveFaults.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "core/Values.h"

namespace trovela::test {

// A derived fixture calls this SetUp first and then checks for a skip or failure itself before it
// adds rows.
class ReceivablesDbTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A skip or fatal assertion in the base ends only the base's function, so without this
        // check the tables would be created on a database that may not be ready.
        if (IsSkipped() || HasFatalFailure()) return;
        CreateFirmTestTables(
            {"defs", "klienci", "faktury", "zakupy", "platn", "platny", "rapkb", "wind", "rozznaki"});
        if (HasFatalFailure()) return;
        ResetKontrolSession();
        kontrol_ = std::make_unique<TFkontrol>();
        // Only a borrowed pointer; kontrol_ owns the object.
        Fkontrol = kontrol_.get();
        TestUi().Reset();
        RightKA1 = RightKA2 = RightKA3 = "T";
        CurrentUserAlias = "tester";
    }
    // GoogleTest calls this even when SetUp gave up early; kontrol_ is then still null and
    // resetting it does nothing.
    void TearDown() override {
        RightKA1 = RightKA2 = RightKA3 = "";
        // Cleared before the object is destroyed, so the global never points at a dead one.
        Fkontrol = nullptr;
        kontrol_.reset();
        Settings().Clear();
        EngineTest::TearDown();
    }
    void AddClient(const QString& id, const QString& alias, const QString& rodz = "o") {
        ASSERT_EQ(InsertRow("klienci", {{"ID", id},
                                        {"Alias", alias},
                                        {"Nazw", "Firma " + alias},
                                        {"Nazw2", QString("sp. z o.o.")},
                                        {"Ulic", QString("Polna 1")},
                                        {"kodP", QString("00-001")},
                                        {"Mias", QString("Łódź")},
                                        {"mail", alias.toLower() + "@example.pl"},
                                        {"Rodz", rodz},
                                        {"Akt", QString("N")},
                                        {"Anul", QString("N")},
                                        {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    // Tests fill this with designated initialisers, which must follow the order of declaration, so
    // moving a field breaks them. It must also stay an aggregate, without constructors.
    struct Doc {
        QString id, nrR, typ = "VAT";
        double wart = 0, zap = 0;
        // Dates are yyyyMMdd text. The default client matches AddClient("K1", "ABC").
        QString dwy = "20240101", tpl, dpl, alias = "ABC", idk = "K1", wal = "PLN";
        double kurs = 0;
        QVariant przel;  // the units of the rate; none on rows of before they were kept
        QString idno;
        QString anul = "N";
    };
    void AddSale(const Doc& d) { AddDoc("faktury", d); }
    void AddPurchase(const Doc& d) { AddDoc("zakupy", d); }
    void AddDoc(const QString& table, const Doc& d) {
        Row r{{"ID", d.id},         {"Typ", d.typ},       {"NrR", d.nrR},   {"Wart", d.wart},
              {"Zap", d.zap},       {"Dwy", d.dwy},       {"Tpl", d.tpl},   {"Dpl", d.dpl},
              {"Wal", d.wal},       {"Alias", d.alias},   {"IDk", d.idk},   {"Kurs", d.kurs},
              {"IDno", d.idno},     {"Nazw", QString("Nabywca ") + d.alias},
              {"Mias", QString("Łódź")}, {"Ulic", QString("Polna 1")}, {"Kodp", QString("00-001")},
              {"Akt", QString("N")}, {"Anul", d.anul},   {"Wers", 0}};
        // Purchases also get a Fak, distinct from NrR, so a test can tell which of the two is
        // shown.
        if (table == "zakupy") r << std::pair{QString("Fak"), QVariant("F-" + d.nrR)};
        // An unset value leaves the column out of the insert altogether; a 0 would be valid and be
        // written.
        if (d.przel.isValid()) r << std::pair{QString("przel"), d.przel};
        ASSERT_EQ(InsertRow(table, r), 1) << S(LastExecError);
    }
    // The ID joins kind and start, such as OD.ODUS20230101, so one kind can have one rate per
    // start day. The rate is percent a year.
    void AddRate(const QString& kind, const QString& start, double rate) {
        ASSERT_EQ(InsertRow("defs", {{"ID", "OD." + kind + start},
                                     {"Pole", kind},
                                     {"Nazw", start},
                                     {"F1", rate},
                                     {"N1", 0},
                                     {"Akt", QString("T")},
                                     {"Anul", QString("N")},
                                     {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    // Table and column are pasted into the SQL and must be plain names; only the ID is bound.
    QVariant Col(const QString& table, const QString& column, const QString& id) {
        return QueryValue("SELECT " + column + " FROM " + Tab(table) + " WHERE ID = ?", {id});
    }
    QString Txt(const QString& table, const QString& column, const QString& id) {
        return Col(table, column, id).toString();
    }
    // A null reads as 0, so expecting 0 does not prove that a value was written.
    double Num(const QString& table, const QString& column, const QString& id) {
        return Col(table, column, id).toDouble();
    }
    // The default condition is true for each row and counts the whole table. The values in p fill
    // the question marks of the condition in order.
    qint64 Count(const QString& table, const QString& where = "1 = 1", const QVariantList& p = {}) {
        return QueryValue("SELECT COUNT(*) FROM " + Tab(table) + " WHERE " + where, p).toLongLong();
    }
    std::unique_ptr<TFkontrol> kontrol_;
};

}  // namespace trovela::test
