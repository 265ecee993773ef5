// The deposit register on every engine: the numbering of new items (unique across stations), the
// save, return, state change and deletion each in one transaction broken at every statement, the
// register's views, searches and sums, and the day counts.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/Values.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/SaveFaults.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "printing/builders/TransportPrints.h"
#include "printing/preview/TFPreview.h"
#include "printing/preview/tests/PreviewTestKit.h"
#include "service/deposits/Deposits.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

const QDate kToday(2024, 10, 15);

class DepositsTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"defs", "dok", "ewid", "klienci"});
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
    static TDepositItem Item(const QString& ide, const QString& alias = "KOWAL",
                             const QString& phone = "600 100 200") {
        TDepositItem d;
        d.ide = ide;
        d.alias = alias;
        d.name = "Jan Kowalski";
        d.phone = phone;
        d.mail = "jan@x.pl";
        d.item = "Opony zimowe 205/55 R16";
        d.quantity = 4;
        d.cost = 120.005;
        d.regNo = "KR 1234";
        d.location = "A-3";
        return d;
    }
    QVariant Col(const QString& column, const QString& ide) {
        return QueryValue("SELECT " + column + " FROM " + Tab("ewid") + " WHERE IDe = ?", {ide});
    }
    qint64 Count(const QString& where = "1 = 1") {
        return QueryValue("SELECT COUNT(*) FROM " + Tab("ewid") + " WHERE " + where).toLongLong();
    }
    std::unique_ptr<TFkontrol> kontrol_;
};

TEST_P(DepositsTest, NewItemsAreNumberedUniquelyAndEditsKeepNumberDateAndState) {
    EXPECT_EQ(NextDepositNumber(), 1);
    // Two stations open new items at once: both are shown number 1, the saves get 1 and 2.
    const int shownFirst = NextDepositNumber(), shownSecond = NextDepositNumber();
    EXPECT_EQ(shownFirst, shownSecond);
    TDepositSaveResult a = SaveDeposit(Item("DEP.A"), true, kToday);
    TDepositSaveResult b = SaveDeposit(Item("DEP.B"), true, kToday);
    ASSERT_TRUE(a.ok && b.ok) << S(a.error) << S(b.error);
    EXPECT_EQ(a.nr, 1);
    EXPECT_EQ(b.nr, 2);
    EXPECT_EQ(S(Col("Kier", "DEP.A").toString()), "1");
    EXPECT_EQ(S(Col("Data", "DEP.A").toString()), "20241015");
    EXPECT_DOUBLE_EQ(Col("Ce", "DEP.A").toDouble(), 120.01);
    EXPECT_EQ(NextDepositNumber(), 3);

    ASSERT_TRUE(ReturnDeposit("DEP.A", QDate(2024, 11, 2)));
    TDepositItem e = Item("DEP.A");
    e.item = QString(300, QChar(u'ż'));
    e.returnDate = "";  // unticked: the agreed date goes
    e.quantity = -2;   // the quantity may go below zero
    const TDepositSaveResult r = SaveDeposit(e, false, QDate(2025, 1, 1));
    ASSERT_TRUE(r.ok) << S(r.error);
    EXPECT_EQ(r.nr, 1);
    EXPECT_EQ(S(Col("Data", "DEP.A").toString()), "20241015");
    EXPECT_EQ(S(Col("Kier", "DEP.A").toString()), "2");
    EXPECT_EQ(Col("Okaz", "DEP.A").toString().size(), DepositItemLength);
    EXPECT_EQ(S(Col("IDw", "DEP.A").toString()), "");
    std::optional<TDepositItem> back = LoadDeposit("DEP.A");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->quantity, -2);
    EXPECT_EQ(S(back->phone), "600 100 200");
    EXPECT_FALSE(LoadDeposit("DEP.NONE").has_value());
    EXPECT_TRUE(LastExecError.isEmpty());

    // Refusals: nothing is written.
    struct Bad {
        const char* name;
        std::function<void(TDepositItem&)> change;
        const char* message;
    };
    const Bad bad[] = {{"no item", [](TDepositItem& d) { d.item = "  "; }, "Wprowadź nazwę przedmiotu"},
                       {"long phone", [](TDepositItem& d) { d.phone = QString(51, '1'); }, ""},
                       {"cost", [](TDepositItem& d) { d.cost = 1e13; }, ""}};
    for (const Bad& c : bad) {
        SCOPED_TRACE(c.name);
        TDepositItem d = Item("DEP.X");
        c.change(d);
        const TDepositSaveResult x = SaveDeposit(d, true, kToday);
        EXPECT_FALSE(x.ok);
        if (*c.message) {
            EXPECT_EQ(S(x.error), c.message);
        }
        EXPECT_FALSE(x.error.isEmpty());
        EXPECT_EQ(Count("IDe = 'DEP.X'"), 0);
    }
    EXPECT_FALSE(SaveDeposit(Item("DEP.GONE"), false, kToday).ok);
}

TEST_P(DepositsTest, EveryActionIsOneTransactionBrokenAtEveryStatement) {
    int n = 0;
    test::ExpectAtomicAtEveryStatement(
        [&] {
            const TDepositSaveResult r = SaveDeposit(Item("DEP." + QString::number(++n)), true, kToday);
            return test::SaveOutcome{r.ok, r.error};
        },
        {"ewid"});
    const QString saved = "DEP." + QString::number(n);
    test::ExpectAtomicAtEveryStatement(
        [&] {
            TDepositItem d = Item(saved);
            d.location = "B-7";
            const TDepositSaveResult r = SaveDeposit(d, false, kToday);
            return test::SaveOutcome{r.ok, r.error};
        },
        {"ewid"});
    EXPECT_EQ(S(Col("IDp", saved).toString()), "B-7");
    test::ExpectAtomicAtEveryStatement(
        [&] {
            QString error;
            const bool ok = ReturnDeposit(saved, kToday, &error);
            return test::SaveOutcome{ok, error};
        },
        {"ewid"});
    EXPECT_EQ(S(Col("IDw", saved).toString()), "20241015");
    // The state change keeps the return date.
    ASSERT_TRUE(SetDepositState(saved, "1"));
    EXPECT_EQ(S(Col("IDw", saved).toString()), "20241015");
    EXPECT_EQ(S(Col("Kier", saved).toString()), "1");
    // Deleted: removed while never exchanged, kept cancelled once exchanged.
    ASSERT_TRUE(SaveDeposit(Item("DEP.W"), true, kToday).ok);
    ASSERT_EQ(UpdateRows("ewid", {{"Wers", 2}}, "IDe = 'DEP.W'"), 1);
    test::ExpectAtomicAtEveryStatement(
        [&] {
            QString error;
            const bool ok = DeleteDeposit(saved, &error);
            return test::SaveOutcome{ok, error};
        },
        {"ewid"});
    EXPECT_EQ(Count("IDe = '" + saved + "'"), 0);
    ASSERT_TRUE(DeleteDeposit("DEP.W"));
    EXPECT_EQ(S(Col("Anul", "DEP.W").toString()), "T");
}

TEST_P(DepositsTest, TheRegisterShowsItsViewsSearchesAndSums) {
    const auto add = [&](const QString& ide, int iz, const QVariant& phone, const QString& kier,
                         const QString& idw, const QString& okaz, const QString& alias, double ce) {
        ASSERT_EQ(InsertRow("ewid", {{"IDe", ide}, {"Ro", QString("dep")}, {"iz", iz}, {"Str2", phone},
                                     {"Kier", kier}, {"IDw", idw}, {"Okaz", okaz}, {"Alias", alias},
                                     {"Data", QString("20241001")}, {"il", 4.0}, {"Ce", ce},
                                     {"Anul", QString("N")}, {"Wers", 0}}),
                  1)
            << S(LastExecError);
    };
    add("D1", 1, QString("600 100"), "1", "20241014", "Opony letnie", "KOWAL", 100);
    add("D2", 2, QVariant(QMetaType(QMetaType::QString)), "1", "", "Felgi stalowe", "NOWAK", 50.5);
    add("D3", 3, QString("700 200"), "2", "20241010", "Opony zimowe", "KOWAL", 80);
    add("D4", 4, QString(""), "1", "20241015", "Koła ŻÓŁTE", "ZIELIŃSKI", 10);
    ASSERT_EQ(InsertRow("ewid", {{"IDe", QString("X1")}, {"Ro", QString("dep")}, {"iz", 5}, {"Kier", QString("1")},
                                 {"Anul", QString("T")}, {"Wers", 1}}),
              1);
    ASSERT_EQ(InsertRow("ewid", {{"IDe", QString("X2")}, {"Ro", QString("inny")}, {"iz", 6}, {"Kier", QString("1")},
                                 {"Okaz", QString("Opony zimowe")}, {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    ASSERT_EQ(UpdateRows("ewid", {{"Okaz", QString("Felgi stalowe 15")}}, "IDe = 'D2'"), 1);
    const auto ids = [&](const TDepositFilter& f) {
        TDataSet ds;
        const TDepositQuery q = DepositListQuery(f, kToday);
        QStringList out;
        if (!OpenQuery(ds, q.sql, q.params)) return QStringList{"! " + LastExecError};
        for (; !ds.Eof(); ds.Next()) out << ds.Str("IDe");
        return out;
    };
    struct Case {
        const char* name;
        TDepositFilter f;
        const char* expected;
    };
    const Case cases[] = {
        // The default view: the tab "Telefon", in deposit, every client; items without a phone
        // number are shown too, ordered by the phone.
        {"default", {}, "D2,D4,D1"},
        {"all states", {.state = 0}, "D2,D4,D1,D3"},
        {"returned", {.state = 2}, "D3"},
        {"client", {.tab = 0, .client = "KOWAL", .state = 0}, "D1,D3"},
        {"overdue", {.tab = 0, .state = 0, .overdueOnly = true}, "D1,D3"},
        {"anywhere", {.tab = 1, .searchMode = 2, .text = "opony", .state = 0}, "D1,D3"},
        {"ends with", {.tab = 1, .searchMode = 1, .text = "zimowe", .state = 0}, "D3"},
        {"polish letters", {.tab = 1, .searchMode = 2, .text = "żółte", .state = 0}, "D4"},
        {"wildcard literal", {.tab = 1, .searchMode = 2, .text = "%", .state = 0}, ""},
        {"quick positioning filters nothing", {.tab = 3, .searchMode = 0, .text = "ZZ", .state = 0},
         "D1,D3,D2,D4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(S(ids(c.f).join(",")), c.expected);
    }
    // A search anywhere in a tab's column lists the plain statement's rows in its order.
    for (int tab = 1; tab <= 4; ++tab)
        for (const char* text : {"opony", "OPONY Z", "ony", "op", "ż", "żółte", "zolte", "stalowe 1", "0 1", "%",
                                 "kowal", "brak"}) {
            SCOPED_TRACE(std::to_string(tab) + " " + text);
            const QString column = DepositTabColumn(tab);
            TDataSet ds;
            ASSERT_TRUE(OpenQuery(ds,
                                  "SELECT * FROM " + Tab("ewid") + " WHERE Ro = 'dep' AND Anul <> 'T' AND Kier = '1' AND " +
                                      LikeCI(column) + " ORDER BY " + column + ", IDe",
                                  {LikePattern(text)}))
                << S(LastExecError);
            QStringList plain;
            for (; !ds.Eof(); ds.Next()) plain << ds.Str("IDe");
            EXPECT_EQ(ids({.tab = tab, .searchMode = 2, .text = text}), plain);
        }
    const std::optional<TDepositSums> s = DepositListSums({.state = 0}, kToday);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->items, 4);
    EXPECT_DOUBLE_EQ(s->pieces, 16);
    EXPECT_DOUBLE_EQ(s->cost, 240.5);
    // Capped, a register of more rows than the cap is told as such and summed no further; up to
    // the cap it sums as without one.
    struct CapCase {
        qint64 cap, items;
        double pieces, cost;
    };
    for (const CapCase& c : {CapCase{3, -1, 0, 0}, CapCase{4, 4, 16, 240.5}, CapCase{0, -1, 0, 0}}) {
        SCOPED_TRACE(c.cap);
        const std::optional<TDepositSums> capped = DepositListSums({.state = 0}, kToday, c.cap);
        ASSERT_TRUE(capped.has_value());
        EXPECT_EQ(capped->items, c.items);
        EXPECT_DOUBLE_EQ(capped->pieces, c.pieces);
        EXPECT_DOUBLE_EQ(capped->cost, c.cost);
    }
    const std::optional<TDepositSums> searched =
        DepositListSums({.tab = 1, .searchMode = 2, .text = "żółte", .state = 0}, kToday, 1);
    ASSERT_TRUE(searched.has_value());
    EXPECT_EQ(searched->items, 1);

    // Overdue and day counts.
    EXPECT_TRUE(IsDepositOverdue("20241014", kToday));
    EXPECT_FALSE(IsDepositOverdue("20241015", kToday));
    EXPECT_FALSE(IsDepositOverdue("", kToday));
    EXPECT_FALSE(IsDepositOverdue("2024101", kToday));
    EXPECT_EQ(S(DepositDays("20241001", kToday)), "14");
    EXPECT_EQ(S(DepositDays("20241020", kToday)), "5");
    EXPECT_EQ(S(DepositDays("", kToday)), "");
}

// The rows the engine has read on this connection, where it tells (Firebird's monitoring tables):
// -1 elsewhere.
qint64 RowsRead() {
    if (DialectOfTag(0) != SqlDialect::Firebird) return -1;
    // a snapshot of the monitoring tables lasts to the end of its transaction
    return QueryValue("SELECT r.MON$RECORD_SEQ_READS + r.MON$RECORD_IDX_READS FROM MON$ATTACHMENTS a "
                      "JOIN MON$RECORD_STATS r ON r.MON$STAT_ID = a.MON$STAT_ID WHERE "
                      "a.MON$ATTACHMENT_ID = CURRENT_CONNECTION")
        .toLongLong();
}

// The caption's count and the sums of a search anywhere in a tab's column: those of the plain LIKE,
// for a text more items hold than the caption counts, one fewer hold and one none holds, with the
// other filters (every state, the returned items, a client, the overdue ones) and in the other
// tabs; every item holding the text comes after thousands of items in the table's own order that
// follow it in the item's order. On Firebird the items holding the text are counted and summed
// without those others read, and a text most items hold is counted and summed in the table's own
// order (each item read once, where reading the items holding it through its trigrams would read an
// entry and an item for each).
TEST_P(DepositsTest, TheCaptionCountsAndSumsASearchedItemFromItsFirstMatchAlone) {
    {
        Transaction tx;
        int n = 0;
        const auto add = [&](const QString& okaz, const char* kier = "1") {
            ++n;
            ASSERT_EQ(InsertRow("ewid", {{"IDe", QString("D%1").arg(n, 5, 10, QChar('0'))}, {"Ro", QString("dep")},
                                         {"iz", n}, {"Kier", QString(kier)}, {"Okaz", okaz},
                                         {"Nr", QString("WE %1").arg(n % 400)},
                                         {"Alias", QString(n % 3 ? "NOWAK" : "KOWAL")},
                                         {"IDw", QString(n % 4 ? "" : "20241001")},
                                         {"Data", QString("20241001")}, {"il", double(n % 7)}, {"Ce", 0.25 * (n % 5)},
                                         {"Anul", QString("N")}, {"Wers", 0}}),
                      1)
                << S(LastExecError);
        };
        for (int k = 0; k < 200; ++k) add("Opony AAA");
        for (int k = 0; k < 1300; ++k) {
            for (int r = 0; r < 4; ++r) add(QString("Opony zimowe %1").arg(5000 + 4 * k + r));
            add(QString::fromUtf8(k % 2 ? "Opony zimowe 39 nr %1" : "Opony ZIMOWE 390 żółte nr %1").arg(k),
                k % 10 == 9 ? "2" : "1");
            if (k % 3 == 0) add(QString::fromUtf8("Opony zimowe 412 ŻÓŁTE nr %1").arg(k));
        }
        for (int k = 0; k < 20; ++k) add(QString("Felgi nr %1").arg(k));
        ASSERT_TRUE(tx.Commit()) << S(LastExecError);
    }
    if (HasFatalFailure()) return;
    const struct {
        const char* name;
        TDepositFilter f;
        const char* plain;  // the plain statement's condition besides the kind, the mark and the LIKE
        bool many;          // more items than the caption counts
        // Firebird, the rows the count and the sums read each, at most, an item (0: not checked): the
        // items holding the text alone with an entry of a trigram each (3), or the items of the
        // table, where the text is held by most of them (1)
        int reads;
    } cases[] = {
        {"many", {.tab = 1, .searchMode = 2, .text = "e 39"}, "Kier = '1'", true, 3},
        {"few", {.tab = 1, .searchMode = 2, .text = "E 390 Ż"}, "Kier = '1'", false, 3},
        {"most", {.tab = 1, .searchMode = 2, .text = "opony"}, "Kier = '1'", true, 1},
        {"a hundred", {.tab = 1, .searchMode = 2, .text = "żółte nr 1"}, "Kier = '1'", false, 0},
        {"one letter", {.tab = 1, .searchMode = 2, .text = "ż"}, "Kier = '1'", true, 0},
        {"a few", {.tab = 1, .searchMode = 2, .text = "felgi"}, "Kier = '1'", false, 0},
        {"none", {.tab = 1, .searchMode = 2, .text = "brak"}, "Kier = '1'", false, 0},
        {"none, of common trigrams", {.tab = 1, .searchMode = 2, .text = "nr 39 nr"}, "Kier = '1'", false, 0},
        {"every state", {.tab = 1, .searchMode = 2, .text = "e 39", .state = 0}, "1 = 1", true, 3},
        {"returned", {.tab = 1, .searchMode = 2, .text = "e 39", .state = 2}, "Kier = '2'", false, 0},
        {"client", {.tab = 1, .searchMode = 2, .text = "e 39", .client = "KOWAL"},
         "Kier = '1' AND Alias = 'KOWAL'", false, 0},
        {"overdue", {.tab = 1, .searchMode = 2, .text = "e 39", .state = 0, .overdueOnly = true},
         "IDw IS NOT NULL AND IDw <> '' AND IDw < '20241015'", false, 0},
        {"registration number", {.tab = 2, .searchMode = 2, .text = "e 39"}, "Kier = '1'", false, 0},
        {"client's tab", {.tab = 3, .searchMode = 2, .text = "kowa", .state = 0}, "1 = 1", true, 0},
        {"client's tab, returned", {.tab = 3, .searchMode = 2, .text = "kowa", .state = 2}, "Kier = '2'", false,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString where = " FROM " + Tab("ewid") + " WHERE Ro = 'dep' AND Anul <> 'T' AND " + c.plain + " AND " +
                              LikeCI(DepositTabColumn(c.f.tab));
        TDataSet ds;
        ASSERT_TRUE(OpenQuery(ds, "SELECT COUNT(*), SUM(il), SUM(Ce)" + where, {LikePattern(c.f.text)}))
            << S(LastExecError);
        const qint64 plain = ds.Field(0).toLongLong();
        ASSERT_EQ(plain > 1000, c.many) << plain;
        const TDepositQuery q = DepositListQuery(c.f, kToday);
        const qint64 most = c.reads * std::min<qint64>(plain, 1001) + 50;
        qint64 before = RowsRead();
        EXPECT_EQ(DepositListCount(q, 1000), std::min<qint64>(plain, 1001));
        if (before >= 0 && c.reads > 0) EXPECT_LE(RowsRead() - before, most);
        before = RowsRead();
        const std::optional<TDepositSums> sums = DepositListSums(q, 1000);
        if (before >= 0 && c.reads > 0) EXPECT_LE(RowsRead() - before, most);
        ASSERT_TRUE(sums.has_value());
        EXPECT_EQ(sums->items, c.many ? -1 : plain);
        if (c.many) continue;
        EXPECT_DOUBLE_EQ(sums->pieces, RoundTo(3, ds.Field(1).toDouble()));
        EXPECT_DOUBLE_EQ(sums->cost, RoundTo(2, ds.Field(2).toDouble()));
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, DepositsTest, test::AllEngines(), test::EngineNamer());

// Golden printouts of the deposit's acceptance receipt and return confirmation.
class DepositPrints : public DepositsTest {};

TEST_P(DepositPrints, TheReceiptAndTheReturnConfirmationPrintTheItemAndItsDates) {
    test::CreateFirmTestTables({"uzyt"});
    TestUi().modalHandlers["TFPreview"] = [](QDialog*) { return 0; };
    TFPreview& p = EnsureFPreview();
    p.Firm = test::SampleFirm();
    p.FirmLoaded = true;
    ASSERT_EQ(InsertRow("ewid", {{"IDe", QString("DEP.1")}, {"Ro", QString("dep")}, {"iz", 7},
                                 {"Kier", QString("2")}, {"Data", QString("20241001")},
                                 {"IDw", QString("20241015")}, {"Co", QString("Jan <b>Kowalski</b>")},
                                 {"Str4", QString("ul. O'Hara 3")}, {"Str5", QString("30-100")},
                                 {"Str3", QString("Kraków")}, {"Str2", QString("600 100")},
                                 {"Str1", QString("jan@x.pl")}, {"Okaz", QString("Opony zimowe 205/55")},
                                 {"il", 4.0}, {"Nr", QString("KR 1234")}, {"IDp", QString("A-3")},
                                 {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    QTemporaryDir dir;
    PrintDepositReceipt("DEP.1", "P");
    EXPECT_EQ(S(TestUi().modalsShown.value(0)), "TFPreview");
    const QString accepted = test::PreviewPdfText(dir);
    test::ExpectTextsInOrder(accepted, {"Hurtownia Zębatka", "Data : 01.10.2024", "Przyjęcie przyjęcia depozytu",
                                        "Nr", "7", "Klient", "Jan <b>Kowalski</b>", "ul. O`Hara 3",
                                        "30-100 Kraków", "tel. 600 100", "email jan@x.pl",
                                        "Przedmiot depozytu", "Opony zimowe 205/55", "Ilość", "4",
                                        "Nr rejestracyjny", "KR 1234", "Lokalizacja w Mag.", "A-3", "Podpis"});
    PrintDepositReceipt("DEP.1", "Z");
    const QString returned = test::PreviewPdfText(dir);
    test::ExpectTextsInOrder(returned, {"Data zwrotu : 15.10.2024", "Potwierdzenie zwrotu depozytu", "7",
                                        "Jan <b>Kowalski</b>"});
    EXPECT_FALSE(returned.contains("01.10.2024"));
    // Without an e-mail address the line is left out; an unknown key prints nothing.
    ASSERT_EQ(UpdateRows("ewid", {{"Str1", QString()}}, "IDe = 'DEP.1'"), 1);
    PrintDepositReceipt("DEP.1", "P");
    EXPECT_FALSE(test::PreviewPdfText(dir).contains("email"));
    TestUi().Reset();
    PrintDepositReceipt("DEP.NONE", "P");
    EXPECT_TRUE(TestUi().modalsShown.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, DepositPrints, ::testing::Values(test::Engine::SQLite),
                         test::EngineNamer());

}  // namespace
}  // namespace trovela
