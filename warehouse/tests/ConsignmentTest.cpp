// Consignment on every engine: the firm's defaults, a contract of twenty goods with the commission
// coupling and the net prices at each item's own rate, the consignor found by ID among the live
// clients, state changes with their history, price reductions with theirs, the day counts, and
// the saves broken at every statement.
#include <gtest/gtest.h>

#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Values.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/SaveFaults.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "shell/Tdane.h"
#include "warehouse/Consignment.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

// Calls the consignment functions directly, without forms, and checks the rows they leave. Header
// supplies a contract and Context the part of it that items need; items are stored first under the
// contract's ID, and saving the contract then sums and links them. The fixed date keeps every
// derived day exact: 30 days on is 20240209 and 90 days on is 20240409. Saves that touch several
// tables are also repeated with faults injected, to show that they are written whole or not at
// all. The price, tag and day calculations need no database and run once.
const QDate kDate(2024, 1, 10);

class ConsignmentTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"defs", "towary", "dok", "uzytak", "ewid", "klienci"});
        if (HasFatalFailure()) return;
        test::ResetKontrolSession();
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        TestUi().Reset();
        CurrentUserAlias = "jan";
        // The terms live in session globals that outlast a test, so they are put back to the
        // built-in 25, 5, 90, 30, 2, 10 both here and in TearDown.
        SetDefaults({});
    }
    void TearDown() override {
        Fkontrol = nullptr;
        kontrol_.reset();
        Settings().Clear();
        SetDefaults({});
        EngineTest::TearDown();
    }
    static void SetDefaults(const TConsignmentTerms& t) {
        ConsignmentCommissionPercent = t.prow;
        ConsignmentWithdrawalCostPercent = t.kwyc;
        ConsignmentDurationDays = t.czas;
        ConsignmentReductionIntervalDays = t.pdni;
        ConsignmentMaxReductions = t.pmax;
        ConsignmentReductionPercent = t.ppro;
    }
    qint64 Count(const QString& table, const QString& where = "1 = 1", const QVariantList& p = {}) {
        return QueryValue("SELECT COUNT(*) FROM " + Tab(table) + " WHERE " + where, p).toLongLong();
    }
    // Table, column and key names are pasted into the SQL and must be literals of the test; only
    // the ID is bound.
    QVariant Value(const QString& table, const QString& column, const QString& id,
                   const QString& key = "ID") {
        return QueryValue("SELECT " + column + " FROM " + Tab(table) + " WHERE " + key + " = ?", {id});
    }
    // The terms are copied from the session's defaults at the moment of the call, so a later
    // SetDefaults does not alter a header already made.
    TContractHeader Header(const QString& id = "Z.1") {
        TContractHeader h;
        h.id = id;
        h.date = kDate;
        h.name = "Anna Nowak";
        h.idNumber = "ABC123456";
        h.town = "Kraków";
        h.terms = CurrentConsignmentDefaults();
        h.issuer = "Jan Kowalski";
        return h;
    }
    // The number is plain text given by the test, so items can be added and reduced without the
    // contract ever being saved in dok.
    TContractContext Context(const TContractHeader& h, const QString& number = "UMK/1/2024") {
        return {h.id, number, h.date, h.name, h.terms};
    }
    // The consignor's price is worked out from prow, not from the contract's terms: 100 at the
    // default 25 gives 75. A test with other terms has to pass its own rate or overwrite the
    // price.
    TItemInput Item(const QString& code, double price, double qty, const QString& vat, int prow = 25) {
        TItemInput in;
        in.code = code;
        in.name = "Towar " + code;
        in.unit = "szt";
        in.vatLabel = vat;
        in.salePrice = price;
        in.consignorPrice = ConsignorPriceOf(price, prow);
        in.quantity = qty;
        return in;
    }
    std::unique_ptr<TFkontrol> kontrol_;
};

TEST_P(ConsignmentTest, DefaultsAreStoredInOneLiveRowOfTheFirmAndTakenAtOnce) {
    EXPECT_EQ(CurrentConsignmentDefaults(), (TConsignmentTerms{25, 5, 90, 30, 2, 10}));
    // Two saves in a row: the second has to change the row of the first, not add another.
    for (int prow : {30, 35}) {
        TConsignmentTerms t;
        t.prow = prow;
        // Zero is a real value here and must be stored and read back as such, not replaced by the
        // built-in 2.
        t.pmax = 0;
        ASSERT_TRUE(SaveConsignmentDefaults(t)) << S(LastExecError);
        EXPECT_EQ(CurrentConsignmentDefaults(), t);
    }
    EXPECT_EQ(Count("defs", "Pole = 'KOMIS' AND Anul <> 'T'"), 1);
    const QString text = QueryValue("SELECT Nazw4 FROM " + Tab("defs") + " WHERE Pole = 'KOMIS'").toString();
    EXPECT_EQ(S(text), "<PROW>35</PROW><KWYC>5</KWYC><CZAS>90</CZAS><PDNI>30</PDNI><PMAX>0</PMAX><PPRO>10</PPRO>");
    EXPECT_EQ(S(ConsignmentDefaultsText), S(text));
    // A failed save changes neither the row nor the session's defaults.
    test::ExpectAtomicAtEveryStatement(
        [&] {
            TConsignmentTerms t;
            t.prow = 40;
            QString error;
            const bool ok = SaveConsignmentDefaults(t, &error);
            // The loop above left 35 as the last good value. A failed save must not let 40 into
            // the session while the row still says 35.
            if (!ok) EXPECT_EQ(CurrentConsignmentDefaults().prow, 35);
            return test::SaveOutcome{ok, error};
        },
        {"defs"});
}

TEST_P(ConsignmentTest, EachFirmOpensWithItsOwnDefaults) {
    test::CreateFirmTestTables({"defs", "uzyt", "kom", "dziennik", "opc"}, "firmb");
    test::CreateFirmTestTables({"uzyt", "kom", "dziennik", "opc"});
    if (HasFatalFailure()) return;
    TConsignmentTerms a;
    a.prow = 30;
    a.pmax = 0;
    ASSERT_TRUE(SaveConsignmentDefaults(a));
    Tdane d;
    // The session still holds the 30 percent saved for the first firm. Loading a firm that has no
    // KOMIS row must bring back the built-in terms instead of keeping what the previous firm left.
    ASSERT_TRUE(SetSessionFirmPrefix("firmb"));
    ASSERT_TRUE(d.LoadSettings());
    EXPECT_EQ(CurrentConsignmentDefaults(), (TConsignmentTerms{25, 5, 90, 30, 2, 10}));
    // Opening a firm only reads: the built-in terms are used without a row being written for them.
    EXPECT_EQ(Count("defs", "Pole = 'KOMIS'"), 0);
    ASSERT_TRUE(SetSessionFirmPrefix("firma"));
    ASSERT_TRUE(d.LoadSettings());
    // A stored 0 is not taken when the firm opens: the built-in maximum comes back.
    EXPECT_EQ(CurrentConsignmentDefaults(), (TConsignmentTerms{30, 5, 90, 30, 2, 10}));
}

TEST(ConsignmentTags, AValueCannotBreakTheTags) {
    // The first value contains its own closing tag, which unescaped would cut it to 1. The second
    // already looks escaped and must come back as typed, not as a<b.
    const QString text = SafeTag("1</PROW><PROW>99", "PROW") + SafeTag("a&lt;b", "NOTE");
    EXPECT_EQ(S(SafeTagValue(text, "PROW")), "1</PROW><PROW>99");
    EXPECT_EQ(S(SafeTagValue(text, "NOTE")), "a&lt;b");
    // Six different numbers, so two fields swapped in writing or reading would show.
    const TConsignmentTerms t{1, 2, 3, 4, 5, 6};
    EXPECT_EQ(ConsignmentTermsFromTag(ConsignmentTermsTag(t)), t);
    // A tag that is absent reads as 0; the built-in values are not filled in at this level.
    EXPECT_EQ(ConsignmentTermsFromTag("<PROW>7</PROW>"), (TConsignmentTerms{7, 0, 0, 0, 0, 0}));
}

TEST(ConsignmentPrices, CommissionCouplesTheTwoPrices) {
    struct Case {
        int prow;
        double sale, consignor;
    };
    // The consignor's price is rounded to two decimals: 33.33 less 10 percent is 29.997, stored as
    // 30, and 0.01 less 50 percent is 0.005, stored as 0.01.
    for (const Case& c : {Case{25, 100, 75}, Case{0, 80, 80}, Case{10, 33.33, 30}, Case{50, 0.01, 0.01},
                          Case{99, 500, 5}}) {
        SCOPED_TRACE(c.prow);
        EXPECT_DOUBLE_EQ(ConsignorPriceOf(c.sale, c.prow), c.consignor);
        // The 50 percent case cannot be reversed: 0.01 was rounded up from 0.005, and going back
        // doubles it to 0.02.
        if (c.prow != 50) EXPECT_NEAR(SalePriceOf(c.consignor, c.prow), c.sale, 0.01);
    }
    EXPECT_DOUBLE_EQ(ConsignorPriceOf(100, 100), 0);
    // At 100 percent the reverse calculation would divide by zero, so the answer is defined as 0.
    EXPECT_DOUBLE_EQ(SalePriceOf(75, 100), 0);
    EXPECT_DOUBLE_EQ(ReducedPrice(200, 10), 180);
    EXPECT_DOUBLE_EQ(ReducedPrice(150, 10), 135);
    EXPECT_DOUBLE_EQ(ReducedPrice(99.99, 0), 99.99);
}

TEST(ConsignmentDays, CountsOfItemsAndContracts) {
    const QDate today(2024, 3, 1);
    const QString terms = "<CZAS>90</CZAS>";
    struct Case {
        QString dw;
        QString left;
    };
    // The count is the term less the days passed: from 2 December 2023 to 1 March 2024 is exactly
    // 90 days, hence 0. A start one day ahead gives 89 as well, because the distance is taken
    // without its sign. An empty date gives an empty text.
    for (const Case& c : {Case{"20240301", "90"}, Case{"20231202", "0"}, Case{"20231130", "-2"},
                          Case{"20240302", "89"}, Case{"", ""}}) {
        SCOPED_TRACE(S(c.dw));
        EXPECT_EQ(S(ConsignmentDaysLeft(c.dw, terms, today)), S(c.left));
    }
    struct Red {
        QString date;
        int days;
    };
    // Here the sign is kept: past dates are negative and future ones positive. The year back to 1
    // March 2023 counts 366 days because it contains 29 February 2024. An empty date gives 0,
    // unlike the empty text above.
    for (const Red& c : {Red{"20240301", 0}, Red{"20240227", -3}, Red{"20240331", 30}, Red{"", 0},
                         Red{"20230301", -366}}) {
        SCOPED_TRACE(S(c.date));
        EXPECT_EQ(DaysToReduction(c.date, today), c.days);
    }
    // An empty first argument leaves the answer blank. The next three cases share the same first
    // argument and still differ, so the count itself comes from the start date and the number of
    // days: 91 days passed out of 90 gives -1.
    EXPECT_EQ(S(ContractDaysLeft(QVariant(), "20240301", 90, today)), "");
    EXPECT_EQ(S(ContractDaysLeft(QString("20240530"), "20240301", 0, today)), "0");
    EXPECT_EQ(S(ContractDaysLeft(QString("20240530"), "20231201", 90, today)), "-1");
    EXPECT_EQ(S(ContractDaysLeft(QString("20240530"), "20240302", 90, today)), "89");
}

TEST_P(ConsignmentTest, AContractOfTwentyGoodsKeepsItsPricesValueAndLinks) {
    TContractHeader h = Header();
    const TContractContext c = Context(h);
    const QStringList rates{"23%", "8%", "5%", "0%"};
    double value = 0;
    QStringList ids;
    for (int i = 1; i <= 20; ++i) {
        // The rates rotate with i, so item 1 has 8%, item 2 has 5%, item 3 has 0% and item 4 has
        // 23%. The checks on ids[1] further down rely on item 2 being at 5%.
        const QString vat = rates[i % 4];
        const double price = 10.0 * i + 0.99;
        const double qty = 1 + i % 3;
        const TItemResult r = AddConsignmentItem(c, Item(QString("%1").arg(i, 4, 10, QChar('0')), price, qty, vat));
        ASSERT_TRUE(r.ok) << S(r.error);
        ids << r.id;
        // Each line is rounded before it is added, as in 10.99 × 2 = 21.98 for item 1, and the sum
        // is rounded again so that binary remainders do not build up over twenty items.
        value = RoundTo(2, value + RoundTo(2, price * qty));
        const double rate = VariantToFloat(QString(vat).remove('%'));
        SCOPED_TRACE(i);
        EXPECT_EQ(S(Value("towary", "TU", r.id).toString()), "M");
        EXPECT_EQ(S(Value("towary", "IDzam", r.id).toString()), "Z.1");
        EXPECT_NEAR(Value("towary", "STAN", r.id).toDouble(), qty, 1e-9);
        EXPECT_NEAR(Value("towary", "CN1", r.id).toDouble(), NetFromGross2(price, rate), 1e-9);
        // For item 1 this is 10.99 × 0.75 = 8.2425, rounded to 8.24. The net purchase price is
        // then taken from the rounded amount at the item's own rate.
        const double czb = ConsignorPriceOf(price, 25);
        EXPECT_NEAR(Value("towary", "CzB", r.id).toDouble(), czb, 1e-9);
        EXPECT_NEAR(Value("towary", "Cz", r.id).toDouble(), NetFromGross2(czb, rate), 1e-9);
        EXPECT_NEAR(Value("towary", "na1", r.id).toDouble(), 25, 1e-9);
        EXPECT_NEAR(Value("towary", "CzBO", r.id).toDouble(), 1, 1e-9);
        EXPECT_EQ(S(Value("towary", "DW", r.id).toString()), "20240110");
        // The first reduction falls 30 days after 10 January and the end of the term, checked
        // next, 90 days after it.
        EXPECT_EQ(S(Value("towary", "Dwaz", r.id).toString()), "20240209");
        EXPECT_EQ(S(Value("towary", "RoCN", r.id).toString()), "20240409");
    }
    EXPECT_EQ(Count("spec"), 0);
    // The sum is taken from the goods rows alone, since the contract has no dok row yet.
    EXPECT_NEAR(ContractItemsValue("Z.1"), value, 1e-9);
    // A code any live goods row has is refused, the item's own included.
    const TItemResult dup = AddConsignmentItem(c, Item("0007", 5, 1, "23%"));
    EXPECT_FALSE(dup.ok);
    EXPECT_EQ(S(dup.error), "Jest już pozycja w kartotece komisu z kodem 0007");
    // The argument is the width of the code: among four-digit codes 0020 is the highest, while no
    // five-digit code exists and that series starts at 1.
    EXPECT_EQ(S(NextConsignmentCode(4)), "0021");
    EXPECT_EQ(S(NextConsignmentCode(5)), "00001");

    const TContractSaveResult saved = SaveConsignmentContract(h, true);
    ASSERT_TRUE(saved.ok) << S(saved.error);
    EXPECT_NEAR(Value("dok", "Wart", "Z.1").toDouble(), value, 1e-9);
    EXPECT_EQ(S(Value("dok", "Tpl", "Z.1").toString()), "20240409");
    EXPECT_EQ(S(Value("dok", "Dnext", "Z.1").toString()), "20240209");
    EXPECT_EQ(S(Value("dok", "status", "Z.1").toString()), "1");
    EXPECT_EQ(S(Value("dok", "osWy", "Z.1").toString()), "Jan Kowalski");
    // Saving leaves the contract's number in Kat of every one of its goods.
    EXPECT_EQ(Count("towary", "IDzam = 'Z.1' AND Kat = ?", {Value("dok", "NrR", "Z.1")}), 20);

    // A change keeps the sold quantity out of the stock and the net price at the item's rate.
    ASSERT_TRUE(UpdateRowById("towary", {{"RO", 1.0}}, ids[1]));
    // The code and the rate passed here differ from the stored ones on purpose. The change keeps
    // code 0002 and 5%, and only the price and quantity are taken: 5 entered less 1 sold leaves 4
    // in stock.
    TItemInput in = Item("XXXX", 122, 5, "23%");
    const TItemResult ch = ChangeConsignmentItem(c, ids[1], in);
    ASSERT_TRUE(ch.ok) << S(ch.error);
    EXPECT_NEAR(Value("towary", "PZ", ids[1]).toDouble(), 5, 1e-9);
    EXPECT_NEAR(Value("towary", "STAN", ids[1]).toDouble(), 4, 1e-9);
    EXPECT_EQ(S(Value("towary", "Kod", ids[1]).toString()), "0002");
    EXPECT_NEAR(Value("towary", "CN1", ids[1]).toDouble(), NetFromGross2(122, 5), 1e-9);
    // 91.5 is the consignor's share of 122 at 25 percent.
    EXPECT_NEAR(Value("towary", "Cz", ids[1]).toDouble(), NetFromGross2(91.5, 5), 1e-9);

    ASSERT_TRUE(DeleteConsignmentItem(ids[0]));
    EXPECT_EQ(Count("towary", "IDzam = 'Z.1'"), 19);
    // An item with Wers 0 is removed outright, as the count of 19 shows. One with a higher Wers
    // keeps its row and is only marked with Anul 'T', so the last count has to leave cancelled
    // rows out.
    ASSERT_TRUE(UpdateRowById("towary", {{"Wers", 3}}, ids[2]));
    ASSERT_TRUE(DeleteConsignmentItem(ids[2]));
    EXPECT_EQ(S(Value("towary", "Anul", ids[2]).toString()), "T");
    EXPECT_EQ(Count("towary", "IDzam = 'Z.1' AND Anul <> 'T'"), 18);
}

TEST_P(ConsignmentTest, TheConsignorIsFoundByIdAmongLiveClientsOnly) {
    // A cancelled client of the same name is not the consignor: a new one is made, once.
    ASSERT_TRUE(InsertRow("klienci", {{"ID", "K.OLD"}, {"Nazw", QString("Anna Nowak")}, {"Rodz", QString("k")},
                                      {"Anul", QString("T")}, {"Wers", 0}}));
    TContractHeader h = Header();
    TContractSaveResult r = SaveConsignmentContract(h, true);
    ASSERT_TRUE(r.ok) << S(r.error);
    EXPECT_NE(S(r.clientId), "K.OLD");
    EXPECT_EQ(S(Value("klienci", "Rodz", r.clientId).toString()), "k");
    EXPECT_EQ(S(Value("klienci", "Reg", r.clientId).toString()), "ABC123456");
    EXPECT_EQ(S(Value("dok", "IDk", "Z.1").toString()), S(r.clientId));
    h.clientId = r.clientId;
    ASSERT_TRUE(SaveConsignmentContract(h, false).ok);
    // Without an ID the consignor is looked up by name, and the client made by the first save must
    // be found, not made again.
    h.clientId.clear();
    ASSERT_TRUE(SaveConsignmentContract(h, false).ok);
    EXPECT_EQ(Count("klienci", "Anul <> 'T'"), 1);
    // A picked client is kept by its ID even when the typed name differs.
    ASSERT_TRUE(InsertRow("klienci", {{"ID", "K.FIRM"}, {"Nazw", QString("Firma")}, {"Rodz", QString("k")},
                                      {"Anul", QString("N")}, {"Wers", 0}}));
    h.clientId = "K.FIRM";
    h.name = "Zupełnie inna";
    ASSERT_TRUE(SaveConsignmentContract(h, false).ok);
    EXPECT_EQ(S(Value("dok", "IDk", "Z.1").toString()), "K.FIRM");
    // The three are the cancelled client, the one made by the first save and K.FIRM; the differing
    // typed name created no fourth.
    EXPECT_EQ(Count("klienci"), 3);
    // A picked client that was cancelled meanwhile falls back to the name.
    ASSERT_TRUE(UpdateRowById("klienci", {{"Anul", QString("T")}}, "K.FIRM"));
    h.name = "Anna Nowak";
    ASSERT_TRUE(SaveConsignmentContract(h, false).ok);
    EXPECT_EQ(S(Value("dok", "IDk", "Z.1").toString()), S(r.clientId));
}

TEST_P(ConsignmentTest, ContractsAreNumberedInTheirYearAndSavedWhole) {
    ASSERT_TRUE(SaveConsignmentContract(Header("Z.1"), true).ok);
    ASSERT_TRUE(SaveConsignmentContract(Header("Z.2"), true).ok);
    EXPECT_EQ(Value("dok", "Nr", "Z.2").toInt(), 2);
    TContractHeader taken = Header("Z.3");
    // A typed number is not moved to the next free one: 2 already belongs to Z.2 in 2024, so the
    // save is refused and leaves no row.
    taken.nr = 2;
    EXPECT_FALSE(SaveConsignmentContract(taken, true).ok);
    EXPECT_EQ(Count("dok", "ID = 'Z.3'"), 0);
    TContractHeader next = Header("Z.4");
    // Numbering starts again at 1 with the year of the contract's date.
    next.date = QDate(2025, 2, 1);
    ASSERT_TRUE(SaveConsignmentContract(next, true).ok);
    EXPECT_EQ(Value("dok", "Nr", "Z.4").toInt(), 1);
    int n = 5;
    test::ExpectAtomicAtEveryStatement(
        [&] {
            // The block runs many times, so each attempt takes a fresh contract ID. The unknown
            // name makes the save insert a client too, which exposes the statements of both tables
            // to the faults.
            TContractHeader h = Header("Z." + QString::number(n++));
            h.name = "Nowy komitent";
            const TContractSaveResult r = SaveConsignmentContract(h, true);
            return test::SaveOutcome{r.ok, r.error};
        },
        {"dok", "klienci"});
    test::ExpectAtomicAtEveryStatement(
        [&] {
            TContractHeader h = Header("Z.1");
            h.name = "Jeszcze inny";
            h.terms.czas = 10;
            const TContractSaveResult r = SaveConsignmentContract(h, false);
            return test::SaveOutcome{r.ok, r.error};
        },
        {"dok", "klienci"});
    // With the term cut to 10 days the end moves from 9 April to 20 January, which shows that the
    // change did go through once nothing was broken.
    EXPECT_EQ(S(Value("dok", "Tpl", "Z.1").toString()), "20240120");
}

TEST_P(ConsignmentTest, AStateChangeIsRecordedOnlyWhenItWasMade) {
    const TContractHeader h = Header();
    for (const char* code : {"A1", "A2", "A3"}) ASSERT_TRUE(AddConsignmentItem(Context(h), Item(code, 10, 1, "23%")).ok);
    ASSERT_TRUE(SaveConsignmentContract(h, true).ok);
    struct Case {
        QString status;
        double czbo;
        QString okaz;
    };
    int rows = 0;
    // State 1 comes twice at the end: setting the state a contract already has still succeeds and
    // adds its own history row.
    for (const Case& c : {Case{"4", 4, "Zmiana statusu na wycofaną"}, Case{"3", 3, "Zmiana statusu na zamkniętą"},
                          Case{"5", 5, "Zmiana statusu na złomowaną"}, Case{"1", 1, "Zmiana statusu na czynną"},
                          Case{"1", 1, "Zmiana statusu na czynną"}}) {
        SCOPED_TRACE(S(c.status));
        ASSERT_TRUE(ChangeContractStatus("Z.1", c.status, kDate));
        ++rows;
        EXPECT_EQ(S(Value("dok", "status", "Z.1").toString()), S(c.status));
        EXPECT_EQ(Count("towary", "IDzam = 'Z.1' AND CzBO = ?", {c.czbo}), 3);
        EXPECT_EQ(Count("ewid", "Ro = 'ZMSTAT' AND IDp = 'Z.1'"), rows);
        // Only the text of state 1 repeats. Its first row is the fourth of all and its second the
        // fifth, so rows - 3 gives 1 and then 2.
        EXPECT_EQ(Count("ewid", "Ro = 'ZMSTAT' AND Okaz = ?", {c.okaz}), c.status == "1" ? rows - 3 : 1);
    }
    EXPECT_EQ(Count("ewid", "Ro = 'ZMSTAT' AND Str1 = ? AND UZ = 'jan' AND Data = '20240110'",
                    {Value("dok", "NrR", "Z.1")}),
              rows);
    // A contract that does not exist is refused, and no history is written for a change that was
    // not made.
    EXPECT_FALSE(ChangeContractStatus("Z.NONE", "3", kDate));
    EXPECT_EQ(Count("ewid"), rows);
    test::ExpectAtomicAtEveryStatement(
        [&] {
            QString error;
            const bool ok = ChangeContractStatus("Z.1", "4", kDate, &error);
            return test::SaveOutcome{ok, error};
        },
        {"dok", "towary", "ewid"});
}

TEST_P(ConsignmentTest, PriceReductionsFollowTheItemsTermsAndLeaveTheirHistory) {
    TContractHeader h = Header();
    h.terms.pmax = 2;
    TItemInput in = Item("R1", 200, 1, "8%");
    in.consignorPrice = 150;
    const TItemResult item = AddConsignmentItem(Context(h), in);
    ASSERT_TRUE(item.ok);
    // Later defaults do not touch the item's own terms.
    SetDefaults({30, 5, 90, 7, 9, 50});
    struct Step {
        QDate day;
        double before, after, consignorAfter, cb2, cb3;
        QString dwaz;
    };
    int n = 0;
    // Each cut starts from the current price: 200, 180, 162, 145.80, with the consignor's price
    // falling alongside from 150 to 109.35. CB2 keeps the price just before the cut and CB3 the
    // very first one. The next date is counted from the day of the cut, so 31 January leads to 1
    // March in this leap year.
    for (const Step& s : {Step{QDate(2024, 1, 31), 200, 180, 135, 200, 200, "20240301"},
                          Step{QDate(2024, 3, 1), 180, 162, 121.5, 180, 200, "20240331"},
                          Step{QDate(2024, 4, 1), 162, 145.8, 109.35, 162, 200, "20240501"}}) {
        SCOPED_TRACE(++n);
        const TReductionProposal p = ProposeReduction(item.id);
        ASSERT_TRUE(p.found);
        EXPECT_EQ(p.done, n - 1);
        // The limit is only reported. The third step is proposed and applied although two
        // reductions are already done, so a caller that wants to stop at the limit has to compare
        // done with it.
        EXPECT_EQ(p.limit, 2);
        EXPECT_EQ(p.percent, 10);
        EXPECT_DOUBLE_EQ(p.before, s.before);
        EXPECT_DOUBLE_EQ(p.after, s.after);
        EXPECT_DOUBLE_EQ(p.consignorAfter, s.consignorAfter);
        ASSERT_TRUE(ApplyReduction(p, "10", p.after, p.consignorAfter, s.day));
        EXPECT_NEAR(Value("towary", "CB1", item.id).toDouble(), s.after, 1e-9);
        EXPECT_NEAR(Value("towary", "CN1", item.id).toDouble(), NetFromGross2(s.after, 8), 1e-9);
        EXPECT_NEAR(Value("towary", "CzB", item.id).toDouble(), s.consignorAfter, 1e-9);
        EXPECT_NEAR(Value("towary", "CB2", item.id).toDouble(), s.cb2, 1e-9);
        EXPECT_NEAR(Value("towary", "CB3", item.id).toDouble(), s.cb3, 1e-9);
        EXPECT_NEAR(Value("towary", "na2", item.id).toDouble(), n, 1e-9);
        EXPECT_EQ(S(Value("towary", "JM2", item.id).toString()), S(s.day.toString("yyyyMMdd")));
        EXPECT_EQ(S(Value("towary", "Dwaz", item.id).toString()), S(s.dwaz));
        TDataSet e;
        // A history row is found by the item and the running number of its reduction.
        ASSERT_TRUE(OpenQuery(e, "SELECT * FROM " + Tab("ewid") + " WHERE IDzzs = ? AND iz = ?", {item.id, n}));
        ASSERT_FALSE(e.Eof());
        EXPECT_EQ(S(e.Str("Okaz")), S("Przecena nr " + QString::number(n)));
        EXPECT_EQ(S(e.Str("Ro")), "PRZEC");
        EXPECT_EQ(S(e.Str("IDp")), "Z.1");
        EXPECT_EQ(S(e.Str("Str1")), "UMK/1/2024");
        EXPECT_EQ(S(e.Str("Str2")), "10");
        EXPECT_NEAR(e.Float("Ce"), s.before, 1e-9);
        EXPECT_EQ(S(e.Str("Str3")), S(FormatAmount(s.after)));
    }
    // A price typed by hand: the percent follows, the consignor price stays as proposed.
    TReductionProposal p = ProposeReduction(item.id);
    // The apostrophe would end a string literal if the text were pasted into the SQL, so this also
    // shows that the percent is bound.
    ASSERT_TRUE(ApplyReduction(p, "'25", 100, p.consignorAfter, QDate(2024, 5, 1)));
    EXPECT_EQ(S(QueryValue("SELECT Str2 FROM " + Tab("ewid") + " WHERE iz = 4").toString()), "'25");  // kept as typed
    test::ExpectAtomicAtEveryStatement(
        [&] {
            QString error;
            const TReductionProposal q = ProposeReduction(item.id);
            // The proposal only reads, so the faults are armed after it and strike the statements
            // of ApplyReduction alone.
            test::ArmFaultsHere();
            const bool ok = ApplyReduction(q, "10", q.after, q.consignorAfter, QDate(2024, 6, 1), &error);
            return test::SaveOutcome{ok, error};
        },
        {"towary", "ewid"}, true);
    EXPECT_FALSE(ProposeReduction("").found);
}

// The consigned goods by code come in code order, the firm's own goods of codes before, between
// and after theirs left out.
TEST_P(ConsignmentTest, ConsignedGoodsByCodeComeInCodeOrderAmongTheFirmsOwnGoods) {
    // These carry TU 'T', while consigned goods carry 'M'. Their codes surround and split the
    // consigned ones, so a missing filter would show in the joined text.
    for (const char* code : {"A0", "B5", "Z9"})
        ASSERT_EQ(1, InsertRow("towary", {{"ID", QString("T.") + code}, {"Kod", QString(code)}, {"Mag", QString("1")},
                                          {"TU", QString("T")}, {"Nazw", QString("Własny ") + code},
                                          {"Anul", QString("N")}}))
            << S(LastExecError);
    TContractHeader h = Header();
    // Added out of code order, so the order of insertion cannot pass for a sorted result.
    for (const char* code : {"C3", "A1", "B2"})
        ASSERT_TRUE(AddConsignmentItem(Context(h), Item(code, 10, 1, "23%")).ok);
    ASSERT_TRUE(SaveConsignmentContract(h, true).ok);
    TGoodsFilter g;
    g.sort = 2;
    const TListQuery q = ConsignedGoodsQuery(g, kDate);
    TDataSet ds;
    ASSERT_TRUE(OpenQuery(ds, q.sql, q.params)) << S(LastExecError);
    QStringList codes;
    for (; !ds.Eof(); ds.Next()) codes << ds.Str("Kod");
    EXPECT_EQ(S(codes.join(",")), "A1,B2,C3");
}

TEST_P(ConsignmentTest, ListsFilterByStateStockAndPeriodsWithTypedTextsBound) {
    TContractHeader h = Header();
    ASSERT_TRUE(AddConsignmentItem(Context(h), Item("L1", 10, 1, "23%")).ok);
    TItemInput odd = Item("L2", 10, 1, "23%");
    // A name with both kinds of quotes would break a query that pasted it in. The search below
    // types it in small letters, so it must also match regardless of case.
    odd.name = "O'Brien \"kurtka\"";
    ASSERT_TRUE(AddConsignmentItem(Context(h), odd).ok);
    ASSERT_TRUE(SaveConsignmentContract(h, true).ok);
    const auto rows = [&](const TListQuery& q) {
        TDataSet ds;
        int n = 0;
        EXPECT_TRUE(OpenQuery(ds, q.sql, q.params)) << S(LastExecError);
        for (; !ds.Eof(); ds.Next()) ++n;
        return n;
    };
    TGoodsFilter g;
    EXPECT_EQ(rows(ConsignedGoodsQuery(g, kDate)), 2);
    g.name = "o'brien";
    EXPECT_EQ(rows(ConsignedGoodsQuery(g, kDate)), 1);
    g.name.clear();
    g.overReduction = true;
    // The reduction date is 9 February. On that day an item is not yet overdue; it is from the
    // next day on.
    EXPECT_EQ(rows(ConsignedGoodsQuery(g, QDate(2024, 2, 9))), 0);
    EXPECT_EQ(rows(ConsignedGoodsQuery(g, QDate(2024, 2, 10))), 2);
    TContractFilter f;
    f.goodsCode = "L2";
    EXPECT_EQ(rows(ContractListQuery(f, kDate)), 1);
    ASSERT_TRUE(ChangeContractStatus("Z.1", "3", kDate));
    // The contract's new state takes both the contract and its goods out of the default lists;
    // asking for state 3 brings the contract back.
    EXPECT_EQ(rows(ContractListQuery(f, kDate)), 0);
    EXPECT_EQ(rows(ConsignedGoodsQuery(TGoodsFilter{}, kDate)), 0);
    f.state = 3;
    EXPECT_EQ(rows(ContractListQuery(f, kDate)), 1);
    // State 0 does not filter by state, so the contract now in state 3 can still appear. Its last
    // day, 9 April, does not yet count as over.
    f.state = 0;
    f.overContract = true;
    EXPECT_EQ(rows(ContractListQuery(f, QDate(2024, 4, 9))), 0);
    EXPECT_EQ(rows(ContractListQuery(f, QDate(2024, 4, 10))), 1);
}

TEST_P(ConsignmentTest, TheAgreementTextIsCreatedOnce) {
    ASSERT_TRUE(EnsureAgreementText());
    // The second call must find the text already there and succeed without adding another row.
    ASSERT_TRUE(EnsureAgreementText());
    EXPECT_EQ(Count("defs", "Pole = 'TEKST.UKTX' AND Nazw = 'T'"), 1);
}

// Only the TEST_P cases are repeated for each engine.
INSTANTIATE_TEST_SUITE_P(Engines, ConsignmentTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
