// Transport orders on every engine: the tagged text written in the printouts' order and read back
// with values that hold the tag characters, the numbering per kind and its check by the same rule,
// the save broken at every statement, and the list's operations (state, payment, deletion, the
// hand-over to a carrier, the list's filters and searches, the invoice's rate and line).
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Texts.h"
#include "core/Values.h"
#include "core/StatementLog.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/PlanReads.h"
#include "core/tests/SaveFaults.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "service/transport/TransportOrder.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

const QDate kDate(2024, 3, 14);

class TransportOrderTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"defs", "dok", "klienci", "kursy"});
        if (HasFatalFailure()) return;
        test::ResetKontrolSession();
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        TestUi().Reset();
        CurrentUserAlias = "jan";
    }
    void TearDown() override {
        Fkontrol = nullptr;
        kontrol_.reset();
        Settings().Clear();
        EngineTest::TearDown();
    }
    qint64 Count(const QString& table, const QString& where = "1 = 1", const QVariantList& p = {}) {
        return QueryValue("SELECT COUNT(*) FROM " + Tab(table) + " WHERE " + where, p).toLongLong();
    }
    QVariant Value(const QString& column, const QString& id) {
        return QueryValue("SELECT " + column + " FROM " + Tab("dok") + " WHERE ID = ?", {id});
    }
    static TTransportOrder Full(const QString& id) {
        TTransportOrder o;
        o.id = id;
        o.rej = "ZLR";
        o.date = kDate;
        o.clientOrderNo = "ZAM/7";
        o.clientOrderDate = QDate(2024, 3, 10);
        o.value = 1234.565;
        o.currency = "EUR";
        o.rateDate = QDate(2024, 3, 13);
        o.carrierValue = 900;
        o.carrierCurrency = "PLN";
        o.vehicle = "KR 12345";
        o.driver = "Adam Nowak";
        o.route = "Kraków(PL)  Berlin(DE)";
        o.loadDate = QDate(2024, 3, 15);
        o.deliveryDate = QDate(2024, 3, 16);
        o.notes = "wewnętrzne <NW>";
        o.terms = "Płatność 30 dni </NU>";
        o.issuer = "Jan Kowalski";
        o.sender = {"NAD", "Nadawca \"Alfa\" Sp. z o.o.", "6770011222", "PL", "30-001",
                    "Kraków", "ul. Długa 5", "a@alfa.pl", "12 345", "Polska", ""};
        o.client = {"ZLC", "Zleceniodawca & Syn", "5260000000", "DE", "10-115", "Berlin",
                    "Unter den Linden 1", "", "", "", ""};
        o.recipient = {"ODB", "Odbiorca <b>GmbH</b>", "DE123", "", "10-116", "Berlin",
                       "Hauptstr. 2", "o@odb.de", "+49 30", "Niemcy", ""};
        o.loading = {"MAG", "Magazyn\r\nPołudnie", "", "", "30-002", "Kraków", "ul. Krótka 1",
                     "", "", "Polska", "08:00"};
        o.delivery = {"DOST", "Dostawa </ND><ND>", "", "", "10-117", "Berlin", "Ring 3", "", "",
                      "Niemcy", "16:30"};
        o.carrier = {"PRZ", "Przewoźnik O'Brien", "", "", "00-950", "Warszawa", "Aleje 4", "",
                     "22 111", "", ""};
        o.outside = true;
        o.cargo = {{"Palety &amp; skrzynie", "12", "840,5", "3,2", "plandeka", "20"},
                   {"Kartony", "4", "40", "0", "chłodnia", "40"}};
        o.instructions = "Nie piętrować >2";
        o.cmr1 = false;
        o.cmr17 = true;
        return o;
    }
    static void SetText(const QString& key, const QString& value) {
        SettingRow row;
        row.nazw = value;
        Settings().Set(key, row);
    }
    std::unique_ptr<TFkontrol> kontrol_;
};

// The tag names of a tagged text in the order they stand.
QStringList TagNames(const QString& inf) {
    QStringList names;
    static const QRegularExpression open("<([A-Z0-9]+)>");
    for (auto it = open.globalMatch(inf); it.hasNext();) names << it.next().captured(1);
    return names;
}

TEST_P(TransportOrderTest, TaggedTextIsWrittenInTheOrderThePrintoutsReadItAndReadBackWhole) {
    const QStringList allTags = {
        "NIO", "NIXO", "NO", "KPO", "MO", "UO", "EO", "TO", "KRO",        // recipient
        "NZL", "NIPXZL", "NIPZL", "KPZL", "MZL", "UZL",                    // client
        "AZ", "NZ", "KPZ", "MZ", "UZ", "KRZ", "GZ",                        // loading
        "AD", "ND", "KPD", "MD", "UD", "KRD", "GD",                        // delivery
        "AP", "NP", "KPP", "MP", "UP", "TP",                               // carrier
        "01", "11", "21", "31", "41", "51", "02", "12", "22", "32", "42", "52",
        "UWP", "INSTR", "C1", "C17"};
    struct Case {
        const char* name;
        int lines;
        bool cmr1, cmr17, outside;
        const char* rejPro;
    };
    const Case cases[] = {{"two lines", 2, false, true, true, "Palety &amp; skrzynie Kartony"},
                          {"one line", 1, true, false, false, "Palety &amp; skrzynie "},
                          {"no cargo", 0, true, true, false, " "}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTransportOrder o = Full("ZT." + QString::number(++n));
        o.cargo = o.cargo.mid(0, c.lines);
        o.cmr1 = c.cmr1;
        o.cmr17 = c.cmr17;
        o.outside = c.outside;
        const TTransportSaveResult r = SaveTransportOrder(o, true);
        ASSERT_TRUE(r.ok) << S(r.error);
        const QString inf = Value("Inf", o.id).toString();
        QStringList expected = allTags;
        for (int k = 2; k > c.lines; --k)
            for (const char* t : {"0", "1", "2", "3", "4", "5"})
                expected.removeAll(QString(t) + QString::number(k));
        EXPECT_EQ(TagNames(inf), expected) << S(inf);
        EXPECT_EQ(S(Value("RejPRO", o.id).toString()), c.rejPro);
        // No value closed or opened a tag.
        EXPECT_EQ(S(TransportTagValue(inf, "ND")), "Dostawa </ND><ND>");
        EXPECT_EQ(S(GetTagValue(inf, "NO")), "Odbiorca &lt;b&gt;GmbH&lt;/b&gt;");

        const std::optional<TTransportOrder> back = LoadTransportOrder(o.id);
        ASSERT_TRUE(back.has_value()) << S(LastExecError);
        EXPECT_EQ(back->sender, o.sender);
        EXPECT_EQ(back->client, o.client);
        TTransportParty recipient = o.recipient;
        recipient.nipx.clear();
        EXPECT_EQ(back->recipient, recipient);
        EXPECT_EQ(back->loading, o.loading);
        EXPECT_EQ(back->delivery, o.delivery);
        EXPECT_EQ(back->carrier, o.carrier);
        EXPECT_EQ(back->cargo, o.cargo);
        EXPECT_EQ(back->cmr1, c.cmr1);
        EXPECT_EQ(back->cmr17, c.cmr17);
        EXPECT_EQ(back->outside, c.outside);
        EXPECT_EQ(S(back->instructions), S(o.instructions));
        EXPECT_EQ(S(back->notes), S(o.notes));
        EXPECT_EQ(S(back->terms), S(o.terms));
        EXPECT_DOUBLE_EQ(back->value, 1234.57);
        EXPECT_EQ(back->rateDate, o.rateDate);
        EXPECT_EQ(back->loadDate, o.loadDate);
        EXPECT_EQ(S(back->route), S(o.route));
        EXPECT_EQ(S(back->status), "1");
        EXPECT_EQ(S(back->nrR), S(r.nrR));
    }
    // A tag missing from Inf reads empty, UWP is kept as read and written again.
    ASSERT_EQ(UpdateRowById("dok", {{"Inf", QString("<UWP>stara uwaga</UWP><NO>Tylko nazwa</NO>")}},
                            "ZT.1"),
              1);
    std::optional<TTransportOrder> old = LoadTransportOrder("ZT.1");
    ASSERT_TRUE(old.has_value());
    EXPECT_TRUE(old->carrier.city.isEmpty());
    EXPECT_TRUE(old->cmr1);
    ASSERT_TRUE(SaveTransportOrder(*old, false).ok);
    EXPECT_EQ(S(TransportTagValue(Value("Inf", "ZT.1").toString(), "UWP")), "stara uwaga");
    EXPECT_FALSE(LoadTransportOrder("NIE-MA").has_value());
    EXPECT_TRUE(LastExecError.isEmpty());
}

TEST_P(TransportOrderTest, OrdersAreNumberedPerKindAcrossRegistersAndCheckedByTheSameRule) {
    TTransportOrder a = Full("ZT.A");
    a.rej = "R1";
    ASSERT_TRUE(SaveTransportOrder(a, true).ok);
    EXPECT_EQ(Value("Nr", "ZT.A").toInt(), 1);
    // Another register continues the kind's sequence; a service order of the register does not
    // count.
    ASSERT_EQ(InsertRow("dok", {{"ID", QString("ZL.1")}, {"Typ", QString("ZLEC")}, {"Rej", QString("R2")},
                                {"Nr", 7}, {"Rok", QString("2024")}, {"Mc", QString("03")},
                                {"Dwy", QString("20240301")}, {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    TTransportOrder b = Full("ZT.B");
    b.rej = "R2";
    b.date = QDate(2024, 4, 2);
    const TTransportSaveResult rb = SaveTransportOrder(b, true);
    ASSERT_TRUE(rb.ok) << S(rb.error);
    EXPECT_EQ(Value("Nr", "ZT.B").toInt(), 2);
    EXPECT_EQ(S(rb.nrR), "R2/2/2024/04");
    EXPECT_EQ(NextTransportNumber("R3", QDate(2024, 12, 31)).nr, 3);
    EXPECT_EQ(NextTransportNumber("R3", QDate(2025, 1, 1)).nr, 1);

    // The check finds the number in another register and another month of the yearly sequence,
    // whatever the sales documents' monthly setting says.
    SetText("UKREJ", "M");
    SetText("UKREJZ", "R");
    TestUi().Reset();
    EXPECT_FALSE(TransportNumberCheck("R9", 2, QDate(2024, 5, 5), "ZT.NEW"));
    EXPECT_EQ(S(TestUi().notices.value(0)), "Dokument z nr R9/2/2024 jest już zapisany");
    // A typed number another order holds is refused at the save as well.
    TTransportOrder c = Full("ZT.C");
    c.nr = 2;
    const TTransportSaveResult rc = SaveTransportOrder(c, true);
    EXPECT_FALSE(rc.ok);
    EXPECT_EQ(S(rc.error), "Dokument z nr ZLR/2/2024 jest już zapisany");
    // Monthly with UKREJZ "M": April starts again.
    SetText("UKREJZ", "M");
    EXPECT_EQ(NextTransportNumber("R1", QDate(2024, 4, 20)).nr, 3);
    EXPECT_EQ(NextTransportNumber("R1", QDate(2024, 5, 20)).nr, 1);
    TestUi().Reset();
    EXPECT_TRUE(TransportNumberCheck("R1", 1, QDate(2024, 5, 20), "ZT.NEW"));
    // Neighbours by date: number 3 in April dated before order 2 asks the earlier-date question.
    TestUi().Answer({mrNo});
    EXPECT_FALSE(TransportNumberCheck("R1", 3, QDate(2024, 4, 1), "ZT.NEW"));
    EXPECT_TRUE(TestUi().questions.value(0).startsWith("Data wystawienia jest wcześniejsza"));
}

TEST_P(TransportOrderTest, TheSaveIsOneTransactionBrokenAtEveryStatement) {
    int n = 0;
    test::ExpectAtomicAtEveryStatement(
        [&] {
            TTransportOrder o = Full("ZT.F" + QString::number(++n));
            const TTransportSaveResult r = SaveTransportOrder(o, true);
            return test::SaveOutcome{r.ok, r.error};
        },
        {"dok", "klienci"});
    // The sender became a client of kind "o", once.
    EXPECT_EQ(Count("klienci", "Alias = 'NAD' AND Rodz = 'o'"), 1);
    const QString saved = "ZT.F" + QString::number(n);
    EXPECT_EQ(S(Value("IDk", saved).toString()),
              S(QueryValue("SELECT ID FROM " + Tab("klienci") + " WHERE Alias = 'NAD'").toString()));
    // A change of an existing order, with a new sender, broken likewise.
    test::ExpectAtomicAtEveryStatement(
        [&] {
            TTransportOrder o = Full(saved);
            o.sender.alias = "NOWY";
            o.value = 10;
            o.rej = "XX";
            o.date = QDate(2025, 1, 1);
            const TTransportSaveResult r = SaveTransportOrder(o, false);
            return test::SaveOutcome{r.ok, r.error};
        },
        {"dok", "klienci"});
    // The change keeps the number, register, date and state; the sender exists now.
    EXPECT_EQ(S(Value("Rej", saved).toString()), "ZLR");
    EXPECT_EQ(S(Value("Dwy", saved).toString()), "20240314");
    EXPECT_DOUBLE_EQ(Value("Wart", saved).toDouble(), 10);
    EXPECT_EQ(Count("klienci", "Alias = 'NOWY'"), 1);
    EXPECT_EQ(Count("dok", "Typ = 'ZLT'"), 1);
    // An existing sender is not changed; an empty short name creates nobody.
    TTransportOrder e = Full("ZT.E");
    e.sender.name = "Inna nazwa";
    ASSERT_TRUE(SaveTransportOrder(e, true).ok);
    EXPECT_EQ(S(QueryValue("SELECT Nazw FROM " + Tab("klienci") + " WHERE Alias = 'NAD'").toString()),
              "Nadawca \"Alfa\" Sp. z o.o.");
    TTransportOrder anon = Full("ZT.ANON");
    anon.sender.alias.clear();
    const qint64 clients = Count("klienci");
    ASSERT_TRUE(SaveTransportOrder(anon, true).ok);
    EXPECT_EQ(Count("klienci"), clients);
    // A second "new" save of the same order cannot make a second row.
    EXPECT_FALSE(SaveTransportOrder(anon, true).ok);
    EXPECT_EQ(Count("dok", "ID = 'ZT.ANON'"), 1);
    // An order that is gone.
    const TTransportSaveResult gone = SaveTransportOrder(Full("ZT.GONE"), false);
    EXPECT_FALSE(gone.ok);
    EXPECT_EQ(S(gone.error), "Nie znaleziono zlecenia");
}

TEST_P(TransportOrderTest, PaymentsStatesDeletionAndTheCarrierHandOver) {
    ASSERT_TRUE(SaveTransportOrder(Full("ZT.1"), true).ok);
    ASSERT_TRUE(SaveTransportOrder(Full("ZT.2"), true).ok);
    ASSERT_EQ(ExecSql("UPDATE " + Tab("dok") + " SET Zap = NULL WHERE ID = 'ZT.1'"), 1);
    // Two payments add up to what is stored at that moment.
    ASSERT_TRUE(RecordTransportPayment("ZT.1", 100.005));
    ASSERT_TRUE(RecordTransportPayment("ZT.1", 200));
    EXPECT_DOUBLE_EQ(Value("Zap", "ZT.1").toDouble(), 300.01);
    QString error;
    EXPECT_FALSE(RecordTransportPayment("ZT.1", 1e15, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_DOUBLE_EQ(Value("Zap", "ZT.1").toDouble(), 300.01);

    ASSERT_TRUE(SetTransportStatus("ZT.1", "3"));
    EXPECT_EQ(S(Value("status", "ZT.1").toString()), "3");

    // The carrier's block is replaced, its short name kept in OW; AP keeps its old content.
    ASSERT_EQ(InsertRow("klienci", {{"ID", QString("K.P")}, {"Alias", QString("TRANS")},
                                    {"Nazw", QString("Trans O'Neil")}, {"Mias", QString("Gdańsk")},
                                    {"KodP", QString("80-001")}, {"Ulic", QString("Portowa 1")},
                                    {"T1", QString("58 1")}, {"T2", QString("58 2")}, {"Tk", QString("600")},
                                    {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    const std::optional<TTransportCarrier> c = FindCarrier("TRANS");
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(S(c->phones), "58 1 58 2 600");
    ASSERT_TRUE(HandToCarrier("ZT.2", "TRANS", *c, 750.555, "EUR", &error)) << S(error);
    std::optional<TTransportOrder> o = LoadTransportOrder("ZT.2");
    ASSERT_TRUE(o.has_value());
    EXPECT_TRUE(o->outside);
    EXPECT_EQ(S(o->carrier.alias), "TRANS");
    EXPECT_EQ(S(o->carrier.name), "Trans O`Neil");
    EXPECT_EQ(S(o->carrier.city), "Gdańsk");
    EXPECT_EQ(S(o->carrier.phone), "58 1 58 2 600");
    EXPECT_DOUBLE_EQ(o->carrierValue, 750.56);
    EXPECT_EQ(S(o->carrierCurrency), "EUR");
    EXPECT_DOUBLE_EQ(o->value, 1234.57);  // the order's value stays
    EXPECT_EQ(S(TransportTagValue(Value("Inf", "ZT.2").toString(), "AP")), "PRZ");
    // A carrier without a card empties the carrier's tags; a tag missing from Inf stays missing.
    ASSERT_EQ(UpdateRowById("dok", {{"Inf", QString("<NP>stary</NP><MP>Łódź</MP>")}}, "ZT.2"), 1);
    ASSERT_TRUE(HandToCarrier("ZT.2", "NIKT", TTransportCarrier{}, 1, "PLN"));
    EXPECT_EQ(S(Value("Inf", "ZT.2").toString()), "<NP></NP><MP></MP>");
    EXPECT_EQ(S(Value("OW", "ZT.2").toString()), "NIKT");

    // Deleted: removed while never exchanged, kept cancelled once exchanged.
    ASSERT_EQ(UpdateRowById("dok", {{"Wers", 3}}, "ZT.2"), 1);
    ASSERT_TRUE(DeleteTransportOrder("ZT.1"));
    ASSERT_TRUE(DeleteTransportOrder("ZT.2"));
    EXPECT_EQ(Count("dok", "ID = 'ZT.1'"), 0);
    EXPECT_EQ(S(Value("Anul", "ZT.2").toString()), "T");
}

// Payments in parts that add up to the value pay the order in full: the paid amount is the value
// to the grosz and the order leaves "Niezapłacone".
TEST_P(TransportOrderTest, PaymentsInPartsPayTheOrderToTheGrosz) {
    const struct {
        double value;
        QList<double> payments;
        bool unpaid;
    } cases[] = {
        {108.04, {100, 8.04}, false},
        {0.07, {0.01, 0.06}, false},
        {1200.29, {1000, 200.29}, false},
        {0.6, {0.1, 0.2, 0.3}, false},
        {108.04, {100, 8.03}, true},  // a grosz short
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString id = "ZT.P" + QString::number(++n);
        SCOPED_TRACE(S(id));
        TTransportOrder o = Full(id);
        o.value = c.value;
        ASSERT_TRUE(SaveTransportOrder(o, true).ok);
        double paid = 0;
        for (double p : c.payments) {
            ASSERT_TRUE(RecordTransportPayment(id, p));
            paid = RoundTo(2, paid + p);
        }
        EXPECT_EQ(Value("Zap", id).toDouble(), paid);
        TDataSet ds;
        const TTransportListQuery q = TransportListQuery(3, 0, "");
        ASSERT_TRUE(OpenQuery(ds, q.sql, q.params)) << S(LastExecError);
        bool listed = false;
        for (; !ds.Eof(); ds.Next()) listed = listed || ds.Str("ID") == id;
        EXPECT_EQ(listed, c.unpaid);
    }
}

TEST_P(TransportOrderTest, TheListFiltersByStateAndSearchesEachPage) {
    const auto add = [&](const QString& id, const QString& nrR, const QString& status, double wart,
                         double zap, const QString& odb, const QString& cargo) {
        ASSERT_EQ(InsertRow("dok", {{"ID", id}, {"Typ", QString("ZLT")}, {"NrR", nrR}, {"status", status},
                                    {"Wart", wart}, {"Zap", zap}, {"Odb", odb}, {"RejPRO", cargo},
                                    {"RejPAR", "Z" + nrR}, {"Alias", "N" + odb}, {"Anul", QString("N")},
                                    {"Wers", 0}}),
                  1);
    };
    add("A", "ZLR/1", "1", 100, 0, "Żółw", "Palety stalowe");
    add("B", "ZLR/2", "2", 100, 100, "Alfa", "Kartony");
    add("C", "ZLR/3", "3", 50, 20, "żółty", "Stal w kręgach");
    add("D", "ZLR/4", "2", 80, 100, "Beta", "Drewno");
    ASSERT_EQ(InsertRow("dok", {{"ID", QString("X")}, {"Typ", QString("ZLT")}, {"NrR", QString("ZLR/5")},
                                {"status", QString("1")}, {"Anul", QString("T")}, {"Wers", 0}}),
              1);
    // Another kind's document holding a cargo's text, and a cargo written after the save.
    ASSERT_EQ(InsertRow("dok", {{"ID", QString("W")}, {"Typ", QString("WZ")}, {"RejPRO", QString("Stal")},
                                {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    ASSERT_EQ(UpdateRowById("dok", {{"RejPRO", QString("Kartony stalowe")}}, "B"), 1);
    const auto ids = [](const TTransportListQuery& q) {
        QStringList out;
        TDataSet ds;
        if (!OpenQuery(ds, q.sql, q.params)) return QStringList{"! " + LastExecError};
        for (; !ds.Eof(); ds.Next()) out << ds.Str("ID");
        return out;
    };
    struct Case {
        int tab, page;
        const char* text;
        QStringList expected;
    };
    const Case cases[] = {
        {0, 0, "", {"A"}},
        {1, 0, "", {"D", "B"}},
        {2, 0, "", {"C"}},
        {3, 0, "", {"C", "A"}},  // unpaid, invoiced or not
        {4, 0, "", {"D", "C", "B", "A"}},
        {4, 0, "zlr/2", {"B"}},
        {4, 1, "ZZLR/3", {"C"}},
        {4, 2, "ŻÓŁ", {"A", "C"}},  // the client's name, Polish letters in any case
        {4, 3, "stal", {"A", "B", "C"}},  // anywhere in the cargo
        {4, 3, "kart", {"B"}},
        {4, 3, "KRĘG", {"C"}},
        {4, 3, "kreg", {}},  // Polish letters are not their Latin ones
        {4, 3, "st", {"A", "B", "C"}},
        {4, 3, "%", {}},
        {4, 3, "brak", {}},
        {4, 4, "nbe", {"D"}},
        {4, 0, "%", {}},  // a typed wildcard is literal
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tab) + "/" + std::to_string(c.page) + " " + c.text);
        QStringList got = ids(TransportListQuery(c.tab, c.page, c.text));
        if (c.page == 2 || c.page == 3) got.sort();
        QStringList want = c.expected;
        if (c.page == 2 || c.page == 3) want.sort();
        EXPECT_EQ(got.join(","), want.join(",")) << S(TransportListQuery(c.tab, c.page, c.text).sql);
        if (c.page == 3) {
            // in the order of the plain statement
            const TTransportListQuery plain{"SELECT * FROM " + Tab("dok") + " WHERE Typ = 'ZLT' AND Anul <> 'T' AND " +
                                                LikeCI("RejPRO") + " ORDER BY RejPRO, ID",
                                            {LikePattern(c.text)}};
            EXPECT_EQ(ids(TransportListQuery(c.tab, c.page, c.text)), ids(plain));
        }
    }
    // The day and the month of a stored date; nothing for any text that is not one.
    const std::pair<const char*, const char*> dates[] = {
        {"20240305", "05 mar"}, {"20241231", "31 gru"}, {"20240229", "29 lut"}, {"00010101", "01 sty"},
        {"20230229", ""},       {"20241301", ""},       {"20240100", ""},       {"00000101", ""},
        {"2024030", ""},        {"", ""},               {"2024-3-5", ""},       {"+0240305", ""},
        {" 2240305", ""},       {"202403 5", ""}};
    for (const auto& [stored, shown] : dates)
        EXPECT_EQ(S(TransportListDate(QString::fromUtf8(stored))), shown) << stored;
}

// The number search reads a few matches by the number's search form and many down the list's
// order: either way the rows and their order are those of the plain statement, a LIKE on every
// order of the tab in the number's order, whatever the case of the numbers and of the text.
TEST_P(TransportOrderTest, TheNumberSearchReadsTheRowsOfThePlainStatementInItsOrder) {
    int n = 0;
    for (const char* nrR : {"ZLR/1/2024", "zlr/12/2024", "ZLR/2/2024", "ŻLR/3/2024", "żlr/4/2024", "Zlr/1/2025",
                            "ZLA/5/2024", "ZLR/1/2024"}) {
        ++n;
        ASSERT_EQ(InsertRow("dok", {{"ID", QString("Z%1").arg(n, 2, 10, QChar('0'))}, {"Typ", QString("ZLT")},
                                    {"NrR", QString(nrR)}, {"status", QString(n % 2 ? "1" : "2")},
                                    {"Anul", QString("N")}, {"Wers", 0}}),
                  1);
    }
    // A cancelled order and another kind's document of such a number stay out.
    ASSERT_EQ(InsertRow("dok", {{"ID", QString("Z99")}, {"Typ", QString("ZLT")}, {"NrR", QString("ZLR/1/2026")},
                                {"status", QString("1")}, {"Anul", QString("T")}, {"Wers", 0}}),
              1);
    ASSERT_EQ(InsertRow("dok", {{"ID", QString("P1")}, {"Typ", QString("PW")}, {"NrR", QString("ZLR/1/2027")},
                                {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    const auto rows = [](const QString& sql, const QVariantList& params) {
        QStringList out;
        TDataSet ds;
        if (!OpenQuery(ds, sql, params)) return QStringList{"! " + LastExecError};
        for (; !ds.Eof(); ds.Next()) out << ds.Str("ID");
        return out;
    };
    for (const int tab : {4, 0}) {
        for (const char* typed : {"", "zlr/1", "ZLR", "Zl", "żl", "ŻLR/3", "LR", "X", "%"}) {
            QString plain = "SELECT * FROM " + Tab("dok") + " WHERE Typ = 'ZLT' AND Anul <> 'T'";
            if (tab == 0) plain += " AND status = '1'";
            QVariantList params;
            if (*typed) {
                plain += " AND " + LikeCI("NrR");
                params << LikePattern(typed, LikeMode::StartsWith);
            }
            const QStringList want = rows(plain + " ORDER BY NrR DESC, ID DESC", params);
            for (const qint64 few : {qint64(0), qint64(2), TransportFewMatches, CaptionCountCap}) {
                SCOPED_TRACE(std::to_string(tab) + " '" + typed + "' few " + std::to_string(few));
                const TTransportListQuery q = TransportListQuery(tab, 0, typed, few);
                EXPECT_EQ(rows(q.sql, q.params), want) << S(q.sql);
                // The embedded database counts a typed number's matches in choosing the way.
                EXPECT_EQ(q.counted >= 0, *typed && DialectOfTag(0) == SqlDialect::SQLite);
                // The caption's count, whichever way the rows are read.
                if (q.counted >= 0) EXPECT_EQ(q.counted, std::min<qint64>(want.size(), CaptionCountCap + 1));
            }
        }
    }
}

// Many orders beginning with the text are read down the list's order between the greatest
// number beginning with it and the least: the rows and their order are still the plain
// statement's where the numbers' case varies, where a number holds another form of a letter (a
// dotless i, a long s, a sharp s or a ligature whose upper case is two letters), where a greater
// number of another kind or a cancelled order begins with the text, and where none does.
TEST_P(TransportOrderTest, ANumberSearchOfManyOrdersReadsThePlainStatementsRows) {
    int n = 0;
    const auto add = [&](const char* nrR, const char* typ = "ZLT", const char* anul = "N") {
        ++n;
        ASSERT_EQ(InsertRow("dok", {{"ID", QString("Z%1").arg(n, 2, 10, QChar('0'))}, {"Typ", QString(typ)},
                                    {"NrR", QString::fromUtf8(nrR)}, {"status", QString(n % 2 ? "1" : "2")},
                                    {"Anul", QString(anul)}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    };
    for (const char* nrR : {"ZLR/1/2024", "zlr/1/2025", "Zlr/9/2024", "ZLR/10/2024", "zLR/3", "ZLS/1", "ZLQ/1",
                            "STRASSE/1", "STRAßE/2", "strasse/3", "Straße/4", "ﬁRMA/1", "FIRMA/2", "fIRMA/3",
                            "ﬀ/1", "FF/2", "ISTANBUL/2", "istanbul/3", "ſTAL/1", "STAL/2", "żółw/1", "ŻÓŁW/2",
                            "Żółw/3", "ZŁ/1", "ßa/1", "SSA/2"})
        add(nrR);
    // (MySQL's Polish collation, which its search compares in, keeps the dotless i apart from i.)
    if (engine() != test::Engine::MySql) add("ıSTANBUL/1");
    add("zlr/99", "PW");
    add("zlr/98", "ZLT", "T");
    add("ſtal/9", "ZLT", "T");
    if (HasFatalFailure()) return;
    const auto rows = [](const QString& sql, const QVariantList& params) {
        QStringList out;
        TDataSet ds;
        if (!OpenQuery(ds, sql, params)) return QStringList{"! " + LastExecError};
        for (; !ds.Eof(); ds.Next()) out << ds.Str("ID");
        return out;
    };
    for (const int tab : {4, 0, 1}) {
        for (const char* typed : {"zlr", "ZLR/1", "zlr/9", "z", "strass", "STRAS", "straß", "ß", "ssa", "s", "st", "ſt",
                                  "fi", "FIRMA", "ﬁ", "f", "ff", "ﬀ", "i", "ist", "ı", "żół", "ŻÓŁW/2", "zł", "q",
                                  "%"}) {
            QString plain = "SELECT * FROM " + Tab("dok") + " WHERE Typ = 'ZLT' AND Anul <> 'T'";
            if (tab == 0) plain += " AND status = '1'";
            if (tab == 1) plain += " AND status = '2'";
            const QVariantList params{LikePattern(QString::fromUtf8(typed), LikeMode::StartsWith)};
            const QStringList want = rows(plain + " AND " + LikeCI("NrR") + " ORDER BY NrR DESC, ID DESC", params);
            SCOPED_TRACE(std::to_string(tab) + " '" + typed + "'");
            const TTransportListQuery q = TransportListQuery(tab, 0, QString::fromUtf8(typed), 0);
            EXPECT_EQ(S(rows(q.sql, q.params).join(",")), S(want.join(","))) << S(q.sql);
        }
    }
}

// The caption's count of a number search of many orders is the plain statement's, counted up to
// its cap, whichever way it is counted: numbers of one case beginning with the text however it is
// typed, with cancelled orders, another kind's documents and numbers of another case or of other
// letters around them, on the state tabs. On the embedded database, where the greatest number
// begins with the text in upper case, the orders of the tab of every order are counted in the
// list's order index alone, no order's row read.
TEST_P(TransportOrderTest, ANumberSearchOfManyOrdersCountsThePlainStatementsRows) {
    if (engine() != test::Engine::SQLite) {
        GTEST_SKIP() << "the embedded database counts the matches";
    }
    {
        Transaction tx;
        int n = 0;
        const auto add = [&](const QString& nrR, const char* typ, const char* anul, const char* status) {
            ++n;
            ASSERT_EQ(InsertRow("dok", {{"ID", QString("Z%1").arg(n, 5, 10, QChar('0'))}, {"Typ", QString(typ)},
                                        {"NrR", nrR}, {"status", QString(status)}, {"Wart", 100.0},
                                        {"Zap", n % 3 == 0 ? 100.0 : 0.0}, {"Anul", QString(anul)}, {"Wers", 0}}),
                      1)
                << S(LastExecError);
        };
        for (int k = 1; k <= 1010; ++k) add(QString("ZLR/%1/2024").arg(k), "ZLT", k % 50 == 0 ? "T" : "N", k % 4 ? "1" : "2");
        for (int k = 1; k <= 20; ++k) add(QString("ZLR/%1/2025").arg(k), "PW", "N", "1");
        for (const char* nrR : {"ZLQ/1", "ZLS/1", "ZŁR/1", "ZLR", "ZLR/", "ZLR0", "ZLX/1", "zlx/2", "Zlx/3"})
            add(QString::fromUtf8(nrR), "ZLT", "N", "1");
        ASSERT_TRUE(tx.Commit());
    }
    for (const int tab : {4, 0, 3}) {
        // Whether the greatest number beginning with the text begins with it in upper case.
        for (const auto& [typed, oneCase] :
             {std::pair{"ZLR/", true}, {"zlr/1", true}, {"ZLR/10", true}, {"Zlr/100", true}, {"ZLR/1010", true},
              {"ZLR/2", true}, {"ZLR/0", true}, {"ZL", false}, {"zlx", false}, {"ZŁ", true}}) {
            QString plain = "SELECT COUNT(*) FROM (SELECT 1 FROM " + Tab("dok") + " WHERE Typ = 'ZLT' AND Anul <> 'T'";
            if (tab == 0) plain += " AND status = '1'";
            if (tab == 3) plain += " AND COALESCE(Wart, 0) > COALESCE(Zap, 0) + 0.001";
            const qint64 want =
                QueryValue(plain + " AND " + LikeCI("NrR") + " LIMIT ?) c",
                           {LikePattern(QString::fromUtf8(typed), LikeMode::StartsWith), CaptionCountCap + 1})
                    .toLongLong();
            for (const qint64 few : {qint64(0), TransportFewMatches}) {
                SCOPED_TRACE(std::to_string(tab) + " '" + typed + "' few " + std::to_string(few));
                RecordStatements(true);
                const TTransportListQuery q = TransportListQuery(tab, 0, QString::fromUtf8(typed), few);
                RecordStatements(false);
                EXPECT_EQ(q.counted, want);
                if (tab != 4 || want <= few || !oneCase) continue;
                // The count up to the cap reads the order index alone.
                bool counted = false;
                for (const TRecordedStatement& r : RecordedStatements()) {
                    if (!r.sql.startsWith("SELECT COUNT(*)") || r.params.value(r.params.size() - 1) != CaptionCountCap + 1)
                        continue;
                    counted = true;
                    const std::optional<QStringList> steps = test::SqlitePlanSteps(r);
                    ASSERT_TRUE(steps) << S(r.sql);
                    EXPECT_TRUE(steps->join("\n").contains("COVERING INDEX")) << S(r.sql) << "\n" << S(steps->join("\n"));
                }
                EXPECT_TRUE(counted);
            }
        }
    }
}

TEST_P(TransportOrderTest, TheInvoiceTakesTheRateOfTheLastTableUpToTheOrdersDate) {
    for (const auto& [id, date, ks, tabl] :
         {std::tuple{"K1", "20240308", 4.3215, "48/A/NBP/2024"}, std::tuple{"K2", "20240311", 4.31, "49/A/NBP/2024"}})
        ASSERT_EQ(InsertRow("kursy", {{"ID", QString(id)}, {"SW", QString("EUR")}, {"Data", QString(date)},
                                      {"Ks", ks}, {"Tabl", QString(tabl)}, {"Anul", QString("N")}, {"Wers", 0}}),
                  1);
    // Saturday 9 March: Friday's table.
    TTransportRate r = TransportRate("EUR", "20240309");
    ASSERT_TRUE(r.found);
    EXPECT_DOUBLE_EQ(r.rate, 4.3215);
    EXPECT_EQ(S(r.date), "20240308");
    EXPECT_EQ(S(r.table), "48/A/NBP/2024");
    EXPECT_DOUBLE_EQ(TransportRate("EUR", "20240311").rate, 4.31);
    EXPECT_FALSE(TransportRate("EUR", "20240301").found);
    EXPECT_FALSE(TransportRate("USD", "20240311").found);

    EXPECT_EQ(S(TransportInvoiceLine("")), "Usługa transportowa");
    EXPECT_EQ(S(TransportInvoiceLine("Kraków(PL)  Berlin(DE)")),
              "Usługa transportowa na trasie Kraków(PL)  Berlin(DE)");
    // "1/x" twice gives the rate back at 4 decimals; a rate of 0 is refused.
    EXPECT_DOUBLE_EQ(*InvertedRate(*InvertedRate(4.3215)), 4.3215);
    EXPECT_DOUBLE_EQ(*InvertedRate(4), 0.25);
    EXPECT_FALSE(InvertedRate(0).has_value());
    EXPECT_EQ(S(TransportInvoiceTags({"Usługa", "4,3215", "20240308", "EUR", "48/A", "", "0%",
                                      "1000,00", "FV/1"})),
              "<POZ>Usługa</POZ><KU>4,3215</KU><DKU>20240308</DKU><WAL>EUR</WAL><NBP>48/A</NBP>"
              "<PKW></PKW><SV>0%</SV><WA>1000,00</WA><NRK>FV/1</NRK>");
}

INSTANTIATE_TEST_SUITE_P(Engines, TransportOrderTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
