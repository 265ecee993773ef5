/*
 * Builds the session the analyses read from and fills an engine's tables with one fixed set of
 * rows that every derived test shares. SetUp creates the tables, sets the global rights and
 * session pointers, then calls Seed, which writes through Card, Client, Document and AddLine.
 * Tests read back through Rows for a whole job, or CardValue and LineValue for a single column.
 * The rows are tied together only by ID, alias and code texts, so a changed figure or key shifts
 * expected sums in several tests at once.
 */
#pragma once
// A small firm for the analyses, on every engine: goods in two warehouses, three clients (one
// cancelled), March 2024 sales of every kind that the analyses tell apart (an invoice, one with a
// zero rate on the period's last day, a receipt and the invoice registered on it, a pro-forma, a
// euro invoice, a cancelled one), a goods receipt, a purchase and a line of 1999. The figures the
// tests expect are worked out by hand beside each test.
#include <gtest/gtest.h>

#include <memory>

#include "core/Db.h"
#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "shell/DesktopQueries.h"
#include "shell/Tdane.h"

namespace trovela::test {

class AnalysisTest : public EngineTest {
  protected:
    // A derived SetUp must repeat the check for a skip or fatal failure after calling this one,
    // because a return here leaves only this function. Seeding comes last, once tables and globals
    // are in place.
    void SetUp() override {
        EngineTest::SetUp();
        // An ASSERT or skip in the base only returns from the base, so without this check the
        // tables would be created on an engine that is not there.
        if (IsSkipped() || HasFatalFailure()) return;
        CreateFirmTestTables({"defs", "spec", "towary", "klienci", "faktury", "zakupy", "cenniki",
                              "zamsy", "zamzy", "dziennik"});
        if (HasFatalFailure()) return;
        ResetKontrolSession();
        // These globals outlive a test. The rankings test sets RightC1 to "N", and an assertion
        // failing before it is put back would otherwise carry over into the next test.
        MultiWarehouse = "T";
        ProfitabilityBasis = 0;
        RightC1 = "T";
        RightK3 = "T";
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        session_ = std::make_unique<Tdane>();
        dane = session_.get();
        TestUi().Reset();
        Seed();
    }
    // GoogleTest runs this even when SetUp stopped early, so each step must cope with pointers
    // never set. Each global is cleared before the object it points to is destroyed, in the
    // reverse order of creation.
    void TearDown() override {
        dane = nullptr;
        session_.reset();
        Fkontrol = nullptr;
        kontrol_.reset();
        Settings().Clear();
        EngineTest::TearDown();
    }

    // A failed insert returns from this helper only. Seed goes on with the next row, but the fatal
    // failure recorded keeps the test body from running.
    static void Card(const QString& id, const QString& kod, const QString& mag,
                     const QString& nazw, const QString& tu, const QString& gr, double waga,
                     double wagaB, double stan) {
        ASSERT_EQ(InsertRow("towary", {{"ID", id}, {"Kod", kod}, {"Mag", mag}, {"Nazw", nazw},
                                       {"TU", tu}, {"Gr", gr}, {"Waga", waga}, {"WagaB", wagaB},
                                       {"STAN", stan}, {"RO", 0.0}, {"PZ", 0.0}, {"Anul", "N"},
                                       {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    static void Client(const QString& id, const QString& alias, const QString& nazw,
                       const QString& gr, const QString& nip, const QString& anul = "N") {
        ASSERT_EQ(InsertRow("klienci", {{"ID", id}, {"Alias", alias}, {"Nazw", nazw},
                                        {"Nazw2", "sklep"}, {"Gr", gr}, {"NIP", nip},
                                        {"OW", alias == "KOWAL" ? "AG1" : ""}, {"Mias", "Kraków"},
                                        {"Anul", anul}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    // Field order matters: designated initialisers must name the fields in the order declared
    // here. Unset amounts are 0, so an invoice without zap is wholly unpaid.
    struct Doc {
        QString id, typ, rej;
        int nr = 1;
        QString date, alias;
        double wart = 0, zap = 0, n0 = 0, n2 = 0, n4 = 0, v2 = 0, koszt = 0, kurs = 1;
        QString wal = "PLN", rejPar, anul = "N";
    };
    // The tax number, name and agent come from the alias, and any alias other than KOWAL gets Anna
    // Nowak's. A document for a third client needs these choices extended first.
    static void Document(const Doc& d) {
        ASSERT_EQ(InsertRow("faktury",
                            {{"ID", d.id},       {"Typ", d.typ},       {"Rej", d.rej},
                             {"Nr", d.nr},       {"NrR", d.rej + "/" + QString::number(d.nr) + "/2024"},
                             {"DWy", d.date},    {"DSp", d.date},      {"Alias", d.alias},
                             {"NIP", d.alias == "KOWAL" ? "111" : "222"},
                             {"Nazw", d.alias == "KOWAL" ? "Jan Kowalski" : "Anna Nowak"},
                             {"Mias", "Kraków"}, {"Wart", d.wart},     {"Zap", d.zap},
                             {"N0", d.n0},       {"N1", 0.0},          {"N2", d.n2},
                             {"N3", 0.0},        {"N4", d.n4},         {"V1", 0.0},
                             {"V2", d.v2},       {"V4", 0.0},          {"Koszt", d.koszt},
                             {"Kurs", d.kurs},   {"Wal", d.wal},       {"RejPAR", d.rejPar},
                             {"UZ", "jan"},      {"OW", d.alias == "KOWAL" ? "AG1" : ""},
                             {"Anul", d.anul},   {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    // Here waga is the weight of the whole line, not of one piece: 2 pieces of A1 at 2 on the card
    // give 4.
    struct Line {
        QString id, idf, typ, pr, kod, mag, date, alias, nrr;
        double il = 0, cn = 0, cb = 0, cz = 0, kurs = 1, waga = 0;
        QString tu = "T", anul = "N", idpar;
        int wers = 0;
    };
    // The currency follows from the rate: above 1 is EUR, anything else PLN, so the line with rate
    // 0 stays in PLN.
    static void AddLine(const Line& l) {
        ASSERT_EQ(InsertRow("spec", {{"ID", l.id},     {"IDf", l.idf},    {"IDpar", l.idpar},
                                     {"Typ", l.typ},   {"PR", l.pr},      {"Kod", l.kod},
                                     {"Mag", l.mag},   {"Data", l.date},  {"Alias", l.alias},
                                     {"NrR", l.nrr},   {"il", l.il},      {"CN", l.cn},
                                     {"CB", l.cb},     {"Cz", l.cz},      {"Kurs", l.kurs},
                                     {"Waga", l.waga}, {"TU", l.tu},      {"Nazw", "Towar " + l.kod},
                                     {"Wal", l.kurs > 1 ? "EUR" : "PLN"}, {"UZ", "jan"},
                                     {"Anul", l.anul}, {"Akt", "N"},      {"Wers", l.wers}}),
                  1)
            << S(LastExecError);
    }

    void Seed() {
        Card("T.A1.1", "A1", "1", "Alfa", "T", "GA", 2, 2.5, 10);
        // A second card for A1 with no stock gives a move between warehouses a target. B2 has a
        // card in warehouse 1 only, so moving its line finds none.
        Card("T.A1.2", "A1", "2", "Alfa", "T", "GA", 2, 2.5, 0);
        Card("T.B2.1", "B2", "1", "Beta", "T", "", 1, 1.2, 5);
        Client("K1", "KOWAL", "Jan Kowalski", "HURT", "111");
        // The line break in the name makes grid rows of more than one text line possible.
        Client("K2", "NOWAK", "Anna Nowak\ndruga linia", "", "222");
        Client("K3", "DEL", "Usunięty", "HURT", "333", "T");
        Document({.id = "F1", .typ = "VAT", .rej = "FV", .nr = 1, .date = "20240305",
                  .alias = "KOWAL", .wart = 246, .zap = 246, .n2 = 200, .v2 = 46, .koszt = 120});
        Document({.id = "F2", .typ = "VAT", .rej = "FV", .nr = 2, .date = "20240331",
                  .alias = "KOWAL", .wart = 123, .n2 = 100, .v2 = 23, .koszt = 50, .kurs = 0});
        Document({.id = "F3", .typ = "PAR", .rej = "PA", .nr = 1, .date = "20240310",
                  .alias = "NOWAK", .wart = 61.5, .zap = 61.5, .n2 = 50, .v2 = 11.5, .koszt = 30});
        // Carries the same 61.5 as the receipt F3 it points to. The daily list expects 246 + 123 +
        // 61.5 + 100 = 530.5, counting that amount once.
        Document({.id = "F4", .typ = "VAT", .rej = "FV", .nr = 4, .date = "20240310",
                  .alias = "NOWAK", .wart = 61.5, .n2 = 50, .v2 = 11.5, .rejPar = "F3"});
        Document({.id = "F5", .typ = "PRO", .rej = "PRO", .nr = 1, .date = "20240315",
                  .alias = "KOWAL", .wart = 1000, .n2 = 813});
        // At rate 4 the net 100 is worth 400, while the cost of 300 is not multiplied. With the
        // receipt's 50 this gives NOWAK 450 in the client ranking, against 300 for KOWAL.
        Document({.id = "F6", .typ = "VAT", .rej = "FV", .nr = 3, .date = "20240320",
                  .alias = "NOWAK", .wart = 100, .zap = 50, .n0 = 100, .koszt = 300, .kurs = 4,
                  .wal = "EUR"});
        // Dated one day past March: the monthly analysis shows 592 for March and 602 in total with
        // this 10.
        Document({.id = "F7", .typ = "VAT", .rej = "FV", .nr = 5, .date = "20240401",
                  .alias = "KOWAL", .wart = 10, .n4 = 8, .koszt = 2});
        Document({.id = "F8", .typ = "VAT", .rej = "FV", .nr = 6, .date = "20240312",
                  .alias = "KOWAL", .wart = 500, .n2 = 400, .anul = "T"});
        AddLine({.id = "L1", .idf = "F1", .typ = "VAT", .pr = "R", .kod = "A1", .mag = "1",
                 .date = "20240305", .alias = "KOWAL", .nrr = "FV/1/2024", .il = 2, .cn = 100,
                 .cb = 123, .cz = 60, .waga = 4});
        // The rate of 0 has to count as 1: the March net is then 200 + 100 + 50 + 400 = 750. The
        // markup is (100 - 50) / 50, shown as 100%.
        AddLine({.id = "L2", .idf = "F2", .typ = "VAT", .pr = "R", .kod = "B2", .mag = "1",
                 .date = "20240331", .alias = "KOWAL", .nrr = "FV/2/2024", .il = 1, .cn = 100,
                 .cb = 123, .cz = 50, .kurs = 0, .waga = 1});
        AddLine({.id = "L3", .idf = "F3", .typ = "PAR", .pr = "R", .kod = "A1", .mag = "1",
                 .date = "20240310", .alias = "NOWAK", .nrr = "PA/1/2024", .il = 1, .cn = 50,
                 .cb = 61.5, .cz = 30, .waga = 2});
        // A receipt adds its cost of 300 but no sales value: the turnover window expects purchases
        // of 120 + 50 + 30 + 300 + 300 = 800.
        AddLine({.id = "L4", .idf = "Z1", .typ = "PZ", .pr = "P", .kod = "A1", .mag = "1",
                 .date = "20240302", .alias = "DOST", .nrr = "PZ/1/2024", .il = 10, .cn = 30,
                 .cb = 36.9, .cz = 30, .waga = 20});
        AddLine({.id = "L5", .idf = "F5", .typ = "PRO", .pr = "R", .kod = "A1", .mag = "1",
                 .date = "20240315", .alias = "KOWAL", .nrr = "PRO/1/2024", .il = 5, .cn = 200,
                 .cb = 246, .cz = 60, .waga = 10});
        AddLine({.id = "L6", .idf = "F6", .typ = "VAT", .pr = "R", .kod = "USL", .mag = "1",
                 .date = "20240320", .alias = "NOWAK", .nrr = "FV/3/2024", .il = 1, .cn = 100,
                 .cb = 100, .cz = 300, .kurs = 4, .waga = 0.5, .tu = "U"});
        AddLine({.id = "L7", .idf = "F0", .typ = "VAT", .pr = "R", .kod = "B2", .mag = "1",
                 .date = "19991231", .alias = "KOWAL", .nrr = "FV/9/1999", .il = 1, .cn = 10,
                 .cb = 12.3, .cz = 5});
        // Cancelled by itself on the live invoice F1. Counting it would add 700 to the March net.
        AddLine({.id = "L8", .idf = "F1", .typ = "VAT", .pr = "R", .kod = "A1", .mag = "1",
                 .date = "20240305", .alias = "KOWAL", .nrr = "FV/1/2024", .il = 7, .cn = 100,
                 .cb = 123, .cz = 60, .anul = "T"});
        // Linked to the receipt only, dated outside March: the daily list by item shows it.
        AddLine({.id = "L9", .idf = "", .typ = "KOR", .pr = "", .kod = "B2", .mag = "1",
                 .date = "20240229", .alias = "NOWAK", .nrr = "PA/1/2024", .il = 3, .cn = 0.333,
                 .cb = 0.41, .idpar = "F3"});
        // Matches line L4 through the ID Z1: 10 at 30 is the net 300, and 10 at 36.9 the gross
        // 369.
        ASSERT_EQ(InsertRow("zakupy", {{"ID", "Z1"}, {"Typ", "ZAK"}, {"Alias", "DOST"},
                                       {"Nazw", "Dostawca"}, {"Dwy", "20240302"}, {"Wart", 369.0},
                                       {"N0", 0.0}, {"N1", 0.0}, {"N2", 300.0}, {"N3", 0.0},
                                       {"Kurs", 1.0}, {"Anul", "N"}, {"Wers", 0}}),
                  1);
    }

    // Runs the job on the firm's own connection, in the calling thread's flow, after
    // RewriteTopClause has adapted a copy of it. An error fails the test without stopping it, and
    // the result is then whatever rows came back, possibly none.
    static TSqlRows Rows(const TSqlJob& job) {
        TSqlJob j = job;
        j.sql = RewriteTopClause(j.sql);
        QString error;
        const QList<TSqlRows> rows = RunSqlJobs(DbOfTag(0).connectionName(), {j}, &error);
        EXPECT_TRUE(error.isEmpty()) << S(error) << "\n" << S(j.sql);
        return rows.value(0);
    }

    // A missing card also reads as 0, so check a stock against a value other than 0 where the
    // card's existence matters. Example: B2 starts at 5, and moving its issued line of 1 away
    // makes it 6.
    static double CardValue(const QString& id, const char* column) {
        return QueryValue(QString("SELECT ") + column + " FROM " + Tab("towary") + " WHERE ID = ?",
                          {id})
            .toDouble();
    }
    // Returns the variant unconverted so that a test can tell a deleted line, whose value is
    // invalid, from an empty one.
    static QVariant LineValue(const QString& id, const char* column) {
        return QueryValue(QString("SELECT ") + column + " FROM " + Tab("spec") + " WHERE ID = ?",
                          {id});
    }

    std::unique_ptr<TFkontrol> kontrol_;
    std::unique_ptr<Tdane> session_;
};

// Both ends belong to the period: F2 and its line fall on the 31st and are expected in the
// results.
inline const QDate kMarch1(2024, 3, 1), kMarch31(2024, 3, 31);

}  // namespace trovela::test
