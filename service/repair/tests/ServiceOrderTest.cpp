// Service orders: the device and remarks texts, the subject text and the line arithmetic without a
// database; on every engine the save of header, client, lines, device and brand in one
// transaction with its numbering, and the stock of every line kind (goods from the card, lines
// made by hand, copies of goods issue lines) across add, change, drop, discard and the deletion
// of the whole order, with every save broken at each statement.
#include <gtest/gtest.h>

#include <QSet>
#include <algorithm>

#include "core/Globals.h"
#include "core/Ids.h"
#include "core/Db.h"
#include "core/Texts.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Values.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/SaveFaults.h"
#include "core/tests/Stations.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "service/repair/ServiceOrder.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

// ---- without a database ------------------------------------------------------------------------

TEST(ServiceDevice, TagsKeepTheDeviceAndTheSubjectFollowsTheFlags) {
    TServiceDevice d;
    d.warranty = true;
    d.model = "Pralka WX";
    d.fields = {"Bosch", "KR 1234", "SN9", "FN8", "GW7", "20230101", "2022"};
    d.features = {{"Kolor", "biały"}, {"Rozmiar", ""}};
    const QString inf = DeviceTags(d);
    EXPECT_TRUE(inf.startsWith("<TYPN>Gwarancyjna</TYPN><MIEN>Serwis</MIEN><NAZW>Pralka WX</NAZW><MARK>Bosch</MARK>"));
    EXPECT_TRUE(inf.contains("<CKolor>biały</CKolor><CRozmiar></CRozmiar>"));
    EXPECT_EQ(DeviceFromTags(inf, {"Kolor", "Rozmiar"}), d);
    const struct {
        const char* flags;
        const char* subject;
    } cases[] = {
        {"TTTNNN", "Pralka WX Bosch KR 1234 "},
        {"NNNNNT", "GW7"},
        {"TTTTTT", "Pralka WX Bosch KR 1234 SN9 FN8 GW7"},
        {"NNNNNN", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(S(ServiceSubjectText(d, c.flags)), c.subject) << c.flags;
    // Nothing ticked stores the defaults of both pairs.
    EXPECT_TRUE(DeviceTags(TServiceDevice{}).startsWith("<TYPN>Pogwarancyjna</TYPN><MIEN>Serwis</MIEN>"));
    const TServiceRemarks r{"n", "usterka", "uwagi", "kabel"};
    EXPECT_EQ(S(RemarksTags(r)), "<NO>n</NO><OP>usterka</OP><UW>uwagi</UW><WY>kabel</WY>");
    EXPECT_EQ(RemarksFromTags(RemarksTags(r)), r);
}

TEST(ServiceLines, PricesFollowTheBasisAndTotalsRoundEachLine) {
    const struct {
        const char* basis;
        double typed, vat, net, gross, price;
    } cases[] = {
        {"B", 123.0, 23, 100.0, 123.0, 123.0},
        {"N", 100.0, 23, 100.0, 123.0, 100.0},
        {"B", 10.005, 8, 9.27, 10.01, 10.01},
        {"N", 0.015, 23, 0.02, 0.02, 0.02},
        {"N", 50, 0, 50, 50, 50},
    };
    for (const auto& c : cases) {
        TServiceLine l;
        l.vat = c.vat;
        SetLinePrices(l, c.typed, c.basis);
        EXPECT_DOUBLE_EQ(l.net, c.net) << c.basis << c.typed;
        EXPECT_DOUBLE_EQ(l.gross, c.gross) << c.basis << c.typed;
        EXPECT_DOUBLE_EQ(l.price, c.price) << c.basis << c.typed;
    }
    TServiceLine a, b;
    a.qty = 1.3333;  // 1.333 × 10.01 = 13.34333 → 13.34
    a.net = 8.14;
    a.gross = 10.01;
    b.qty = 3;
    b.net = 0.33;
    b.gross = 0.41;
    const TServiceTotals t = ServiceTotals({a, b});
    EXPECT_DOUBLE_EQ(t.gross, 13.34 + 1.23);
    EXPECT_DOUBLE_EQ(t.net, 10.85 + 0.99);
    EXPECT_EQ(LineKindOf("T", "T"), ServiceLineKind::Part);
    EXPECT_EQ(LineKindOf("U", "T"), ServiceLineKind::Transport);
    EXPECT_EQ(LineKindOf("U", ""), ServiceLineKind::Labour);
}

// ---- on every engine ---------------------------------------------------------------------------

const QDate kDate(2024, 3, 15);

class ServiceOrderTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"defs", "towary", "spec", "dok", "klienci", "ewid"});
        if (HasFatalFailure()) return;
        test::ResetKontrolSession();
        CurrentUserAlias = "ADMIN";
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        TestUi().Reset();
        AddCard("F1", 10);
        AddCard("F2", 10);
        AddCard("USL", 0, "U");
    }
    void TearDown() override {
        Fkontrol = nullptr;
        kontrol_.reset();
        Settings().Clear();
        EngineTest::TearDown();
    }
    void AddCard(const QString& kod, double stan, const QString& tu = "T") {
        ASSERT_EQ(InsertRow("towary", {{"ID", "T." + kod}, {"Kod", kod}, {"Mag", QString("1")},
                                       {"Nazw", "Towar " + kod}, {"TU", tu}, {"JM", QString("szt")},
                                       {"BO", stan}, {"PZ", 0.0}, {"RO", 0.0}, {"STAN", stan},
                                       {"Cz", 4.0}, {"CN1", 10.0}, {"Akt", QString("N")},
                                       {"Anul", QString("N")}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    double Stan(const QString& kod) {
        return QueryValue("SELECT STAN FROM " + Tab("towary") + " WHERE Kod = ?", {kod}).toDouble();
    }
    double Ro(const QString& kod) {
        return QueryValue("SELECT RO FROM " + Tab("towary") + " WHERE Kod = ?", {kod}).toDouble();
    }
    qint64 Count(const QString& table, const QString& where, const QVariantList& p = {}) {
        return QueryValue("SELECT COUNT(*) FROM " + Tab(table) + " WHERE " + where, p).toLongLong();
    }
    QVariant Value(const QString& table, const QString& column, const QString& id, const QString& key = "ID") {
        return QueryValue("SELECT " + column + " FROM " + Tab(table) + " WHERE " + key + " = ?", {id});
    }
    // A goods issue of the code already saved: its stock is taken.
    QString AddWz(const QString& id, const QString& kod, double il) {
        EXPECT_EQ(InsertRow("dok", {{"ID", id}, {"Typ", QString("WZ")}, {"NrR", "WZ/" + id}, {"Nr", 1},
                                    {"Rej", QString("WZ")}, {"Dwy", QString("20240301")},
                                    {"Alias", QString("KOWAL")}, {"Akt", QString("T")},
                                    {"Anul", QString("N")}, {"Wers", 0}}),
                  1);
        const QString lid = id + ".L1";
        EXPECT_EQ(InsertRow("spec", {{"ID", lid}, {"IDwz", id}, {"IDf", id}, {"Typ", QString("WZ")},
                                     {"PR", QString("R")}, {"TU", QString("T")}, {"Mag", QString("1")},
                                     {"Kod", kod}, {"Nazw", "Towar " + kod}, {"il", il}, {"CN", 10.0},
                                     {"CB", 12.3}, {"KA", QString("3")}, {"NrR", "WZ/" + id},
                                     {"Akt", QString("T")}, {"Anul", QString("N")}, {"Wers", 0}}),
                  1);
        EXPECT_TRUE(Fkontrol->PostStockMovement("1", kod, 0, 0, il, -il, 0, "WZ").Posted());
        return lid;
    }
    TServiceLine Line(ServiceLineKind kind, const QString& code, double qty, double price, bool fromStock) {
        TServiceLine l;
        l.id = NewRecordId("Z");
        l.kind = kind;
        l.tu = kind == ServiceLineKind::Part ? "T" : "U";
        l.code = code;
        l.name = "Pozycja " + code;
        l.unit = "szt";
        l.vatLabel = "23%";
        l.vat = 23;
        l.qty = qty;
        l.fromStock = fromStock;
        SetLinePrices(l, price, "B");
        return l;
    }
    TServiceOrder Order(const QString& id = "ZL.1") {
        TServiceOrder o;
        o.id = id;
        o.rej = "Z";
        o.date = kDate;
        o.alias = "KOWAL";
        o.name = "Jan Kowalski";
        o.nip = "ABC123";
        o.town = "Kraków";
        o.phone = "600 100 200";
        o.device.model = "Pralka";
        o.device.fields[0] = "Bosch";
        o.remarks.fault = "Nie wiruje";
        o.subjectFlags = "TTNNNN";
        o.priceBasis = "B";
        o.technician = "Marek";
        return o;
    }
    TServiceSave Save(const TServiceOrder& o) {
        const TServiceSave s = SaveServiceOrder(o);
        EXPECT_TRUE(s.ok) << S(s.error);
        return s;
    }
    std::unique_ptr<TFkontrol> kontrol_;
};

TEST_P(ServiceOrderTest, ANewOrderIsNumberedInItsRegisterAndWritesHeaderClientLinesAndDevice) {
    TServiceOrder o = Order();
    o.lines = {Line(ServiceLineKind::Part, "F1", 2, 24.6, true), Line(ServiceLineKind::Labour, "", 1, 100, false),
               Line(ServiceLineKind::Transport, "", 1, 30, false)};
    o.registerDevice = true;
    const TServiceSave s = Save(o);
    EXPECT_EQ(S(s.nrR), "Z/1/2024/03");
    TDataSet h;
    ASSERT_TRUE(OpenQuery(h, "SELECT * FROM " + Tab("dok") + " WHERE ID = 'ZL.1'"));
    ASSERT_FALSE(h.Eof());
    for (const auto& [col, want] : QList<std::pair<QString, QString>>{
             {"Typ", "ZLEC"}, {"Rej", "Z"}, {"Rok", "2024"}, {"Mc", "03"}, {"status", "1"},
             {"Dwy", "20240315"}, {"Tpl", ""}, {"Dpl", ""}, {"Nazw2", "Pralka Bosch "},
             {"Reg", "1"}, {"kraj", "600 100 200"}, {"OW", "Marek"}, {"NB", "B"}})
        EXPECT_EQ(S(h.Str(col)), S(want)) << S(col);
    EXPECT_EQ(S(h.Str("IDk")), S(s.clientId));
    EXPECT_EQ(h.Int("Nr"), 1);
    EXPECT_DOUBLE_EQ(h.Float("Wart"), 49.2 + 100 + 30);
    EXPECT_EQ(S(GetTagValue(h.Str("Notk"), "OP")), "Nie wiruje");
    // The client typed in is made a private person with the tax box in Reg.
    EXPECT_EQ(S(Value("klienci", "REGPES", s.clientId).toString()), "P");
    EXPECT_EQ(S(Value("klienci", "Reg", s.clientId).toString()), "ABC123");
    EXPECT_EQ(Count("spec", "IDpz = 'ZL.1' AND NrR = 'Z/1/2024/03' AND Data = '20240315'"), 3);
    EXPECT_EQ(S(Value("spec", "dwaz", o.lines[2].id).toString()), "T");
    EXPECT_DOUBLE_EQ(Stan("F1"), 8);
    EXPECT_EQ(S(Value("ewid", "Str1", s.deviceId, "IDe").toString()), "Bosch");
    EXPECT_EQ(Count("defs", "Pole = 'ZMA' AND Nazw = 'Bosch'"), 1);
    // The next order of the register and month takes the next number; another month starts again.
    TServiceOrder next = Order("ZL.2");
    EXPECT_EQ(S(Save(next).nrR), "Z/2/2024/03");
    TServiceOrder april = Order("ZL.3");
    april.date = QDate(2024, 4, 2);
    EXPECT_EQ(S(Save(april).nrR), "Z/1/2024/04");
    // A typed number another order holds is refused; the register's lock decides.
    TServiceOrder dup = Order("ZL.4");
    dup.nr = 2;
    const TServiceSave refused = SaveServiceOrder(dup);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(S(refused.error), "Dokument z nr Z/2/2024 jest już zapisany");
    EXPECT_EQ(Count("dok", "ID = 'ZL.4'"), 0);
    EXPECT_EQ(Count("defs", "Pole = 'ZMA'"), 1);
}

TEST_P(ServiceOrderTest, AFirmClientGetsItsRegonKindAndTaxIdAndAnExistingAliasMakesNoClient) {
    TServiceOrder o = Order();
    o.firm = true;
    const TServiceSave s = Save(o);
    EXPECT_EQ(S(Value("klienci", "REGPES", s.clientId).toString()), "R");
    EXPECT_EQ(S(Value("klienci", "NIP", s.clientId).toString()), "ABC123");
    EXPECT_EQ(S(Value("dok", "Reg", "ZL.1").toString()), "0");
    const TServiceSave again = Save(Order("ZL.2"));
    EXPECT_EQ(S(again.clientId), S(s.clientId));
    EXPECT_EQ(Count("klienci", "1 = 1"), 1);
    EXPECT_TRUE(AliasRefusal("KOWAL", "Jan Kowalski").isEmpty());
    EXPECT_EQ(S(AliasRefusal("KOWAL", "Anna Nowak")),
              "Nazwa krótka KOWAL należy do klienta Jan Kowalski\r\rNależy ją zmienić");
}

// Every line kind takes, changes and gives back its stock only through the saves: what the order
// holds when saved is what has left the warehouse, and a discarded edit moves nothing.
TEST_P(ServiceOrderTest, StockFollowsTheSavedLinesOfEveryKind) {
    TServiceOrder o = Order();
    o.lines = {Line(ServiceLineKind::Part, "F1", 2, 24.6, true),
               // made by hand with a code that has a card: never issued
               Line(ServiceLineKind::Part, "F2", 3, 10, false), Line(ServiceLineKind::Labour, "USL", 1, 50, true)};
    Save(o);
    EXPECT_DOUBLE_EQ(Stan("F1"), 8);
    EXPECT_DOUBLE_EQ(Stan("F2"), 10);
    ASSERT_TRUE(LoadServiceOrder("ZL.1", o));
    ASSERT_EQ(o.lines.size(), 3);
    o.isNew = false;
    // Change: the card line to 5 of F2; the hand-made line's quantity (posts nothing).
    for (TServiceLine& l : o.lines) {
        if (l.fromStock && l.code == "F1") {
            l.code = "F2";
            l.qty = 5;
        } else if (l.code == "F2") {
            l.qty = 7;
        }
    }
    // A discarded edit (the record dropped unsaved) moves nothing.
    EXPECT_DOUBLE_EQ(Stan("F1"), 8);
    Save(o);
    EXPECT_DOUBLE_EQ(Stan("F1"), 10);
    EXPECT_DOUBLE_EQ(Stan("F2"), 5);
    EXPECT_DOUBLE_EQ(Ro("F2"), 5);
    // Drop the hand-made line and the card line: only the card line gives back.
    ASSERT_TRUE(LoadServiceOrder("ZL.1", o));
    o.lines.erase(std::remove_if(o.lines.begin(), o.lines.end(),
                                 [](const TServiceLine& l) { return l.code == "F2"; }),
                  o.lines.end());
    ASSERT_EQ(o.lines.size(), 1);
    Save(o);
    EXPECT_DOUBLE_EQ(Stan("F2"), 10);
    EXPECT_DOUBLE_EQ(Ro("F2"), 0);
    EXPECT_EQ(Count("spec", "IDpz = 'ZL.1'"), 1);
    // The whole order: a card line added again, then the order deleted gives it back once.
    ASSERT_TRUE(LoadServiceOrder("ZL.1", o));
    o.lines << Line(ServiceLineKind::Part, "F1", 4, 10, true);
    Save(o);
    EXPECT_DOUBLE_EQ(Stan("F1"), 6);
    ASSERT_TRUE(DeleteServiceOrder("ZL.1"));
    EXPECT_DOUBLE_EQ(Stan("F1"), 10);
    EXPECT_DOUBLE_EQ(Stan("F2"), 10);
    EXPECT_EQ(Count("spec", "IDpz = 'ZL.1'"), 0);
    EXPECT_EQ(Count("dok", "ID = 'ZL.1'"), 0);
    ASSERT_TRUE(DeleteServiceOrder("ZL.1"));
    EXPECT_DOUBLE_EQ(Stan("F1"), 10);
}

TEST_P(ServiceOrderTest, CopiesOfGoodsIssueLinesTakeOverTheUnitsAndGiveThemBackToTheIssue) {
    const QString wzLine = AddWz("WZ1", "F1", 3);
    EXPECT_DOUBLE_EQ(Stan("F1"), 7);
    TServiceOrder o = Order();
    bool ok = false;
    o.lines = CopiesOfIssueLines({"WZ1"}, "B", nullptr, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(o.lines.size(), 1);
    EXPECT_EQ(S(o.lines[0].sourceNumber), "WZ/WZ1");
    const QString copyId = o.lines[0].id;
    o.lines[0].qty = 99;  // a copy carries its source's units, whatever the editor says
    Save(o);
    EXPECT_DOUBLE_EQ(Stan("F1"), 7);
    EXPECT_DOUBLE_EQ(Value("spec", "il", copyId).toDouble(), 3);
    // The order's value is what its lines hold: 3 × 12.30.
    EXPECT_DOUBLE_EQ(Value("dok", "Wart", "ZL.1").toDouble(), 36.9);
    EXPECT_EQ(S(Value("spec", "IDzr", copyId).toString()), S(wzLine));
    EXPECT_EQ(S(Value("spec", "IDwz", copyId).toString()), "");
    // The issue's line stays the issue's, marked as passed on.
    EXPECT_EQ(Count("spec", "IDwz = 'WZ1' AND Anul <> 'T'"), 1);
    EXPECT_DOUBLE_EQ(Value("spec", "Ro", wzLine).toDouble(), 3);
    EXPECT_EQ(S(Value("spec", "KA", wzLine).toString()), "0");
    // Taken once: another order gets none of it.
    QStringList refused;
    EXPECT_TRUE(CopiesOfIssueLines({"WZ1"}, "B", &refused).isEmpty());
    EXPECT_EQ(refused, QStringList{"F1 (WZ/WZ1)"});
    // Dropping the copy gives the units back to the issue; the issue keeps its line and stock.
    ASSERT_TRUE(LoadServiceOrder("ZL.1", o));
    o.lines.clear();
    Save(o);
    EXPECT_DOUBLE_EQ(Stan("F1"), 7);
    EXPECT_EQ(S(Value("spec", "Anul", wzLine).toString()), "N");
    EXPECT_DOUBLE_EQ(Value("spec", "Ro", wzLine).toDouble(), 0);
    EXPECT_EQ(S(Value("spec", "KA", wzLine).toString()), "3");
    // Copied again and the whole order deleted: the same.
    o.lines = CopiesOfIssueLines({"WZ1"}, "B");
    ASSERT_EQ(o.lines.size(), 1);
    Save(o);
    ASSERT_TRUE(DeleteServiceOrder("ZL.1"));
    EXPECT_DOUBLE_EQ(Stan("F1"), 7);
    EXPECT_DOUBLE_EQ(Value("spec", "Ro", wzLine).toDouble(), 0);
    EXPECT_EQ(S(Value("spec", "KA", wzLine).toString()), "3");
    // A copy whose source was taken meanwhile by another station refuses the whole save.
    TServiceOrder late = Order("ZL.2");
    late.lines = CopiesOfIssueLines({"WZ1"}, "B");
    ASSERT_TRUE(ExecSql("UPDATE " + Tab("spec") + " SET Ro = il WHERE ID = ?", {wzLine}));
    const TServiceSave s = SaveServiceOrder(late);
    EXPECT_FALSE(s.ok);
    EXPECT_TRUE(s.error.contains("dokumentu źródłowego")) << S(s.error);
    EXPECT_EQ(Count("dok", "ID = 'ZL.2'"), 0);
}

// An edit keeps the header's number, and the lines carry the header's number and date.
TEST_P(ServiceOrderTest, AnEditKeepsTheNumberAndTheLinesFollowTheHeader) {
    TServiceOrder o = Order();
    o.lines = {Line(ServiceLineKind::Labour, "", 1, 100, false)};
    Save(o);
    ASSERT_TRUE(LoadServiceOrder("ZL.1", o));
    o.date = QDate(2024, 5, 20);
    o.rej = "X";
    o.nr = 7;
    o.lines << Line(ServiceLineKind::Part, "F1", 1, 10, true);
    Save(o);
    EXPECT_EQ(S(Value("dok", "NrR", "ZL.1").toString()), "Z/1/2024/03");
    EXPECT_EQ(S(Value("dok", "Dwy", "ZL.1").toString()), "20240520");
    EXPECT_EQ(Count("spec", "IDpz = 'ZL.1' AND NrR = 'Z/1/2024/03' AND Data = '20240520'"), 2);
    // A second save of the same order makes no second order.
    Save(o);
    EXPECT_EQ(Count("dok", "Typ = 'ZLEC'"), 1);
    EXPECT_DOUBLE_EQ(Stan("F1"), 9);
}

TEST_P(ServiceOrderTest, EverySaveIsWholeOrNothingAtEachStatement) {
    const QString wzLine = AddWz("WZ1", "F2", 2);
    const QStringList tables{"dok", "spec", "towary", "klienci", "ewid", "defs"};
    test::ExpectAtomicAtEveryStatement(
        [&] {
            TServiceOrder o = Order();
            o.lines = {Line(ServiceLineKind::Part, "F1", 2, 24.6, true), Line(ServiceLineKind::Labour, "", 1, 100, false),
                       Line(ServiceLineKind::Transport, "", 1, 30, false)};
            o.lines << CopiesOfIssueLines({"WZ1"}, "B");
            o.registerDevice = true;
            test::ArmFaultsHere();
            const TServiceSave s = SaveServiceOrder(o);
            return test::SaveOutcome{s.ok, s.error};
        },
        tables, true);
    EXPECT_DOUBLE_EQ(Stan("F1"), 8);
    // The edit: a line changed, one dropped, the copy dropped, one added.
    test::ExpectAtomicAtEveryStatement(
        [&] {
            TServiceOrder o;
            EXPECT_TRUE(LoadServiceOrder("ZL.1", o));
            for (TServiceLine& l : o.lines)
                if (l.code == "F1") l.qty = 5;
            o.lines.erase(std::remove_if(o.lines.begin(), o.lines.end(),
                                         [](const TServiceLine& l) { return l.IsCopy() || l.kind == ServiceLineKind::Transport; }),
                          o.lines.end());
            o.lines << Line(ServiceLineKind::Part, "F2", 1, 5, true);
            test::ArmFaultsHere();
            const TServiceSave s = SaveServiceOrder(o);
            return test::SaveOutcome{s.ok, s.error};
        },
        tables, true);
    EXPECT_DOUBLE_EQ(Stan("F1"), 5);
    EXPECT_DOUBLE_EQ(Stan("F2"), 7);
    EXPECT_DOUBLE_EQ(Value("spec", "Ro", wzLine).toDouble(), 0);
    test::ExpectAtomicAtEveryStatement(
        [&] {
            QString error;
            test::ArmFaultsHere();
            const bool ok = DeleteServiceOrder("ZL.1", &error);
            return test::SaveOutcome{ok, error};
        },
        tables, true);
    EXPECT_DOUBLE_EQ(Stan("F1"), 10);
    EXPECT_DOUBLE_EQ(Stan("F2"), 8);
}

INSTANTIATE_TEST_SUITE_P(Engines, ServiceOrderTest, test::AllEngines(), test::EngineNamer());

// ---- stations in processes of their own, at the same moment -------------------------------------

// Run as a child process: one workstation deleting order ZL.1 at the agreed moment.
TEST(ServiceStations, DISABLED_DeletingStation) {
    test::StationSession station;
    if (HasFatalFailure()) return;
    station.WaitForStart();
    QString error;
    const bool ok = DeleteServiceOrder("ZL.1", &error);
    test::ReportStation(ok, ok ? QString("deleted") : error);
}

// The part a station adds: one F1 off stock.
TServiceLine StationPart(const QString& id) {
    TServiceLine l;
    l.id = id;
    l.kind = ServiceLineKind::Part;
    l.tu = "T";
    l.code = "F1";
    l.name = "Pozycja F1";
    l.qty = 1;
    l.fromStock = true;
    SetLinePrices(l, 10, "B");
    return l;
}

// Run as a child process: one workstation that has order ZL.1 open, adds a part of F1 and saves
// at the agreed moment.
TEST(ServiceStations, DISABLED_EditingStation) {
    test::StationSession station;
    if (HasFatalFailure()) return;
    CurrentUserAlias = "ADMIN";
    TServiceOrder o;
    QString error;
    ASSERT_TRUE(LoadServiceOrder("ZL.1", o, &error)) << S(error);
    o.lines << StationPart(NewRecordId("Z"));
    station.WaitForStart();
    const TServiceSave r = SaveServiceOrder(o);
    test::ReportStation(r.ok, r.ok ? QString("saved") : r.error);
}

// Run as a child process: one workstation saving a new order (its ID given) with a part of F1,
// its number proposed, at the agreed moment.
TEST(ServiceStations, DISABLED_NewOrderStation) {
    test::StationSession station;
    if (HasFatalFailure()) return;
    CurrentUserAlias = "ADMIN";
    TServiceOrder o;
    o.id = test::StationSession::Value("ID");
    o.rej = "Z";
    o.date = QDate(2026, 6, 15);
    o.alias = "KOWAL";
    o.name = "Jan Kowalski";
    o.lines << StationPart(o.id + ".1");
    station.WaitForStart();
    const TServiceSave r = SaveServiceOrder(o);
    test::ReportStation(r.ok, r.ok ? r.nrR : r.error);
}

class ServiceStationsTest : public ServiceOrderTest {
  protected:
    // Starts the stations named (the tests of ServiceStations) to act at one moment.
    // An SQLite file may refuse a station the write itself while another holds it.
    void RunStations(const QStringList& names) {
        QList<test::StationRun> runs;
        for (const QString& name : names) runs << test::StationRun{"ServiceStations.DISABLED_" + name, {}};
        test::RunStations(db_->Settings(), runs);
    }
};

// One station saves the order with a part added while another deletes it: either the order stays
// with what its lines took, or it is gone with every part back in stock and no line left.
TEST_P(ServiceStationsTest, AnOrderSavedWhileAnotherStationDeletesItLeavesNoLinesBehind) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(ExecSql("DELETE FROM " + Tab("spec")), 1);
        ASSERT_EQ(ExecSql("DELETE FROM " + Tab("dok")), 1);
        ASSERT_EQ(ExecSql("UPDATE " + Tab("towary") + " SET STAN = 10, RO = 0"), 1);
        TServiceOrder o = Order();
        o.lines = {Line(ServiceLineKind::Part, "F1", 2, 24.6, true)};
        Save(o);
        RunStations({"EditingStation", "DeletingStation"});
        const qint64 lines = Count("spec", "IDpz = 'ZL.1' AND Anul <> 'T'");
        if (Count("dok", "ID = 'ZL.1' AND Anul <> 'T'") == 1) {
            EXPECT_EQ(lines, 2);
            EXPECT_DOUBLE_EQ(Stan("F1"), 7);
        } else {
            EXPECT_EQ(lines, 0);
            EXPECT_DOUBLE_EQ(Stan("F1"), 10);
        }
        EXPECT_DOUBLE_EQ(Stan("F1") + Ro("F1"), 10);
    }
}

// Four stations delete the same order at the same moment: its parts come back to stock once.
TEST_P(ServiceStationsTest, StationsDeletingOneOrderAtOnceGiveItsPartsBackOnce) {
    TServiceOrder o = Order();
    o.lines = {Line(ServiceLineKind::Part, "F1", 2, 24.6, true), Line(ServiceLineKind::Part, "F2", 3, 10, true)};
    Save(o);
    ASSERT_DOUBLE_EQ(Stan("F1"), 8);
    RunStations({"DeletingStation", "DeletingStation", "DeletingStation", "DeletingStation"});
    EXPECT_EQ(Count("dok", "ID = 'ZL.1'"), 0);
    EXPECT_DOUBLE_EQ(Stan("F1"), 10);
    EXPECT_DOUBLE_EQ(Ro("F1"), 0);
    EXPECT_DOUBLE_EQ(Stan("F2"), 10);
    EXPECT_DOUBLE_EQ(Ro("F2"), 0);
}

// Four stations save a new order each at the same moment: every order saved gets a number of its
// own, one after another, with its line and its part off stock; one refused leaves nothing.
TEST_P(ServiceStationsTest, StationsSavingNewOrdersAtOnceGetDistinctNumbers) {
    QList<test::StationRun> runs;
    for (int i = 1; i <= 4; ++i)
        runs << test::StationRun{"ServiceStations.DISABLED_NewOrderStation", {{"ID", QString("ZS.%1").arg(i)}}};
    const QList<test::StationOutcome> outcomes = test::RunStations(db_->Settings(), runs);
    int saved = 0;
    for (const test::StationOutcome& o : outcomes) saved += o.exitCode == 0;
    ASSERT_GE(saved, 1);
    QList<int> numbers;
    QStringList texts;
    TDataSet ds;
    ASSERT_TRUE(OpenQuery(ds, "SELECT ID, Nr, NrR FROM " + Tab("dok") + " WHERE Typ = 'ZLEC' ORDER BY Nr"));
    for (; !ds.Eof(); ds.Next()) {
        numbers << int(ds.Int("Nr"));
        texts << ds.Str("NrR");
        EXPECT_EQ(Count("spec", "IDpz = ?", {ds.Str("ID")}), 1) << S(ds.Str("ID"));
    }
    ASSERT_EQ(numbers.size(), saved);
    for (int i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], i + 1);
    EXPECT_EQ(QSet<QString>(texts.begin(), texts.end()).size(), texts.size());
    EXPECT_DOUBLE_EQ(Stan("F1"), 10 - saved);
    EXPECT_EQ(Count("spec", "Typ = 'ZLEC'"), saved);
}

// Processes of their own share a server database and an SQLite file (an embedded Firebird file
// belongs to one process).
INSTANTIATE_TEST_SUITE_P(Shared, ServiceStationsTest, ::testing::Values(test::Engine::SQLite, test::Engine::MySql),
                         test::EngineNamer());

}  // namespace
}  // namespace trovela
