// The deposit screens driven as a user does: a new item entered and numbered, found by its client
// card, shown in the register's default view also without a telephone, returned with its
// confirmation printed, and the return confirmation of an item still in deposit.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabBar>
#include <QTableView>

#include "core/Globals.h"
#include "core/Kontrol.h"
#include "core/Settings.h"
#include "core/StatementLog.h"
#include "core/Values.h"
#include "core/tests/KontrolTest.h"
#include "core/tests/PlanReads.h"
#include "core/tests/RepaintedRows.h"
#include "core/tests/ScriptedUi.h"
#include "core/tests/TestDb.h"
#include "printing/preview/TFPreview.h"
#include "printing/preview/tests/PreviewTestKit.h"
#include "service/deposits/Register.h"
#include "service/deposits/TFdep.h"
#include "service/deposits/TFdepAdd.h"
#include "shell/FormFactory.h"

namespace trovela {
namespace {

using test::S;
using test::TestUi;

class DepositScreens : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"defs", "dok", "ewid", "klienci", "uzyt"});
        if (HasFatalFailure()) return;
        test::ResetKontrolSession();
        kontrol_ = std::make_unique<TFkontrol>();
        Fkontrol = kontrol_.get();
        TestUi().Reset();
        CurrentUserAlias = "jan";
        RegisterDepositScreens();
        TestUi().modalHandlers["TFPreview"] = [this](QDialog*) {
            ++previews_;
            return 0;
        };
        TFPreview& p = EnsureFPreview();
        p.Firm = test::SampleFirm();
        p.FirmLoaded = true;
    }
    void TearDown() override {
        DestroyForms();
        UnregisterForm("TFdep");
        UnregisterForm("TFdepAdd");
        Fkontrol = nullptr;
        kontrol_.reset();
        Settings().Clear();
        EngineTest::TearDown();
    }
    // Items 1 to 200 of clients KL001 to KL200, every tenth from the fifth returned, the 150th
    // deleted: those in the register's view of the state (1 in deposit, the default; 2 returned;
    // 0 all).
    static bool InView(int n, int state = 1) {
        return n != 150 && (state == 0 || (n % 10 == 5) == (state == 2));
    }
    static QString ItemId(int n) { return QString("D%1").arg(n, 4, 10, QChar('0')); }
    void AddNumberedItems() {
        Transaction tx;
        for (int n = 1; n <= 200; ++n)
            ASSERT_EQ(InsertRow("ewid", {{"IDe", ItemId(n)}, {"Ro", QString("dep")}, {"iz", n},
                                         {"Kier", QString(n % 10 == 5 ? "2" : "1")},
                                         {"Data", QString("20241001")}, {"Okaz", QString("Opony %1").arg(n)},
                                         {"Alias", QString("KL%1").arg(n, 3, 10, QChar('0'))},
                                         {"Anul", QString(n == 150 ? "T" : "N")}, {"Wers", 0}}),
                      1);
        ASSERT_TRUE(tx.Commit());
    }
    // A text typed on the tab into the register as it opens there in the view of the state, pages
    // of so many rows: the cursor goes to the item (0 none) at its place in the view, or stays on
    // the first row with no more of the register read. Answers the statements of the key.
    QList<TRecordedStatement> ExpectTypedFinds(int tab, const QString& typed, int item, int state = 1,
                                               int pageSize = 20) {
        TFdep list;
        list.Model->PageSize = pageSize;
        list.Model->FarPageSize = 10;
        list.CBstan->setCurrentIndex(state);
        list.show();
        list.TabSZ->setCurrentIndex(tab);
        list.CBosz->setCurrentIndex(0);
        list.SelectRow(0);
        EXPECT_EQ(list.CurrentRow(), 0);
        const int read = list.Model->rowCount();
        RecordStatements(true);
        list.Esz->setText(typed);
        RecordStatements(false);
        if (item == 0) {
            EXPECT_EQ(list.CurrentRow(), 0);
            EXPECT_EQ(list.Model->rowCount(), read);
        } else {
            int before = 0;
            for (int n = 1; n < item; ++n) before += InView(n, state) ? 1 : 0;
            EXPECT_EQ(list.CurrentRow(), before);
            EXPECT_EQ(S(list.CurrentId()), S(ItemId(item)));
        }
        return RecordedStatements();
    }
    QVariant Col(const QString& column, const QString& ide) {
        return QueryValue("SELECT " + column + " FROM " + Tab("ewid") + " WHERE IDe = ?", {ide});
    }
    std::unique_ptr<TFkontrol> kontrol_;
    int previews_ = 0;
};

TEST_P(DepositScreens, AnItemIsEnteredListedReturnedAndConfirmed) {
    ASSERT_EQ(InsertRow("klienci", {{"ID", QString("K.1")}, {"Alias", QString("KOWAL")}, {"Nazw", QString("Jan O'Kowal")},
                                    {"Mail", QString("jan@x.pl")}, {"Mias", QString("Kraków")}, {"Anul", QString("N")},
                                    {"Wers", 0}}),
              1);
    TFdepAdd f;
    f.OpenMode = "N";
    f.show();
    EXPECT_EQ(S(f.STnr->text()), "1");
    EXPECT_EQ(f.Ei->value(), 4);
    EXPECT_FALSE(f.BzapClick());
    EXPECT_EQ(S(TestUi().LastHint()), "Wprowadź nazwę przedmiotu");
    f.Ealias->setText("KOWAL");
    f.LookupClient();
    EXPECT_EQ(S(f.Mn->toPlainText()), "Jan O`Kowal");
    EXPECT_EQ(S(f.ClientCardID), "K.1");
    f.Mp->setPlainText("Opony zimowe");
    f.Eko->setText("abc");
    EXPECT_FALSE(f.BzapClick());
    f.Eko->setText("80,5");
    ASSERT_TRUE(f.BzapClick()) << S(TestUi().LastNotice());
    const QString ide = f.DepositID;
    EXPECT_EQ(Col("iz", ide).toInt(), 1);
    EXPECT_EQ(S(Col("Str3", ide).toString()), "Kraków");
    EXPECT_EQ(S(Col("Str2", ide).toString()), "");

    // The register's default view shows it although it has no telephone.
    TFdep list;
    list.show();
    ASSERT_EQ(list.Model->rowCount(), 1);
    EXPECT_TRUE(list.Lh->text().contains("(1)")) << S(list.Lh->text());
    EXPECT_EQ(S(list.Lsum->text()), "Pozycji: 1   Ilość: 4   Koszt: 80,50");
    list.SelectRow(0);
    list.ShowDetails();
    EXPECT_TRUE(list.HLB->text().contains("mailto:jan@x.pl"));
    // What the data holds is escaped in the details, the mail link included.
    ASSERT_EQ(UpdateRows("ewid", {{"Str1", QString("a\"><b>x@y.pl")}, {"Co", QString("<i>Jan</i>")}},
                         "IDe = ?", {ide}),
              1);
    list.Refresh();
    list.SelectRow(0);
    list.ShowDetails();
    EXPECT_FALSE(list.HLB->text().contains("\"><b>")) << S(list.HLB->text());
    EXPECT_FALSE(list.HLB->text().contains("<i>Jan"));
    EXPECT_TRUE(list.HLB->text().contains("mailto:a&quot;&gt;&lt;b&gt;x@y.pl"));
    // The return confirmation of an item still in deposit warns, then prints.
    list.PrintReturn();
    EXPECT_EQ(S(TestUi().LastNotice()), "Depozyt nie został jeszcze zwrócony");
    EXPECT_EQ(previews_, 1);
    // The return: returned with its date, the confirmation printed.
    list.PanOAnchorClick("ZWR");
    list.DTz->setDate(QDate(2024, 11, 5));
    list.SelectRow(0);
    list.BzwrClick();
    EXPECT_EQ(S(Col("Kier", ide).toString()), "2");
    EXPECT_EQ(S(Col("IDw", ide).toString()), "20241105");
    EXPECT_EQ(previews_, 2);
    // Returned items leave the default view ("Czynne").
    EXPECT_EQ(list.Model->rowCount(), 0);
    list.CBstan->setCurrentIndex(0);
    list.Refresh();
    EXPECT_EQ(list.Model->rowCount(), 1);
}

// The register reads every field its columns and the details below it show: an item with each of
// them set to a text of its own shows each text, in a cell of its row or in the details, and its
// overdue colour.
TEST_P(DepositScreens, TheRegisterShowsEveryFieldOfAnItem) {
    ASSERT_EQ(InsertRow("ewid", {{"IDe", QString("E.1")}, {"Ro", QString("dep")}, {"iz", 7},
                                 {"Data", QString("20241101")}, {"IDw", QString("20241105")}, {"Kier", QString("1")},
                                 {"Okaz", QString("Opony-okaz")}, {"Nr", QString("KR-nr")}, {"Alias", QString("Kowal-al")},
                                 {"Str1", QString("jan@mail.pl")}, {"Str2", QString("600-str2")},
                                 {"Str3", QString("Miasto-str3")}, {"Str4", QString("Ulica-str4")},
                                 {"Str6", QString("Info-str6")}, {"Co", QString("Jan-co")}, {"Ce", 80.5},
                                 {"IDp", QString("Lok-idp")}, {"il", 4}, {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    TFdep list;
    list.Today = [] { return QDate(2024, 11, 10); };
    list.show();
    ASSERT_EQ(list.Model->rowCount(), 1);
    list.SelectRow(0);
    list.ShowDetails();
    QStringList shown;
    for (int c = 0; c < list.Model->columnCount(); ++c) shown << list.Model->Text(0, c);
    shown << list.HLB->text();
    const QString all = shown.join("\n");
    QStringList texts{FormatAmount(80.5)};
    for (const char* text : {"●", "7", "01.11.2024", "9", "05.11.2024", "Opony-okaz", "KR-nr", "Kowal-al", "600-str2",
                             "Info-str6", "Lok-idp", "jan@mail.pl", "Miasto-str3", "Ulica-str4", "Jan-co"})
        texts << QString::fromUtf8(text);
    for (const QString& text : texts) EXPECT_TRUE(all.contains(text)) << S(text) << "\n" << S(all);
    EXPECT_EQ(qvariant_cast<QColor>(list.Model->data(list.Model->index(0, 5), Qt::BackgroundRole)), QColor("#FFAAAA"));
}

// The register counts its days and marks its overdue items to the day it is painted on, also when
// it was opened the day before.
TEST_P(DepositScreens, TheDaysAndOverdueItemsFollowTheDay) {
    ASSERT_EQ(InsertRow("ewid", {{"IDe", QString("E.1")}, {"Ro", QString("dep")}, {"iz", 1},
                                 {"Data", QString("20241101")}, {"IDw", QString("20241110")},
                                 {"Kier", QString("1")}, {"Okaz", QString("Opony")},
                                 {"Alias", QString("KOWAL")}, {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    TFdep list;
    list.Today = [] { return QDate(2024, 11, 10); };
    list.show();
    ASSERT_EQ(list.Model->rowCount(), 1);
    int days = -1;
    for (int c = 0; c < list.Model->columnCount(); ++c)
        if (list.Model->headerData(c, Qt::Horizontal).toString() == "Dni") days = c;
    ASSERT_GE(days, 0);
    const auto shown = [&] {
        const QModelIndex at = list.Model->index(0, days);
        return std::pair(list.Model->data(at).toString(),
                         qvariant_cast<QColor>(list.Model->data(at, Qt::BackgroundRole)));
    };
    EXPECT_EQ(S(shown().first), "9");
    EXPECT_FALSE(shown().second == QColor("#FFAAAA"));
    // Past midnight, the window still open.
    list.Today = [] { return QDate(2024, 11, 11); };
    EXPECT_EQ(S(shown().first), "10");
    EXPECT_EQ(shown().second, QColor("#FFAAAA"));
}

// The register read back in place repaints only the items that changed: none when read back or
// keyed with the same items, the item another station changed, the items that fell overdue when
// the day moved on (their colour, no value of theirs changed), and the items of the first page
// below its first screenful when scrolled to them; at each step every pixel of the window is that
// of the register made afresh, and the cursor, the selection and the focus stay.
TEST_P(DepositScreens, TheRegisterReadBackRepaintsOnlyTheItemsThatChanged) {
    // Item n is row n (by its telephone); every tenth from the fourth is due back on the 15th.
    constexpr int kItems = 260;
    {
        Transaction tx;
        for (int n = 0; n < kItems; ++n)
            ASSERT_EQ(InsertRow("ewid", {{"IDe", QString("E%1").arg(n, 3, 10, QChar('0'))},
                                         {"Ro", QString("dep")}, {"iz", n + 1}, {"Kier", QString("1")},
                                         {"IDw", QString(n % 10 == 3 ? "20261115" : "20261201")},
                                         {"Okaz", QString("Opony %1").arg(n)},
                                         {"Alias", QString("KL%1").arg(n % 7)},
                                         {"Str2", QString("600 %1").arg(n, 3, 10, QChar('0'))},
                                         {"il", 4}, {"Ce", 80.0}, {"Akt", QString("T")},
                                         {"Anul", QString("N")}, {"Wers", 0}}),
                      1);
        ASSERT_TRUE(tx.Commit());
    }
    QDate today(2026, 11, 10);
    TFdep kept;
    kept.Today = [&today] { return today; };
    const auto alike = [&](TFdep& fresh) {
        fresh.Today = [&today] { return today; };
        fresh.TabSZ->setCurrentIndex(kept.TabSZ->currentIndex());
        fresh.CBosz->setCurrentIndex(kept.CBosz->currentIndex());
        fresh.Esz->setText(kept.Esz->text());
    };
    const auto refresh = [](TFdep& w) { w.Refresh(); };
    const auto key = [](const QString& text) { return [text](TFdep& w) { w.Esz->setText(text); }; };
    QList<int> overdue;
    for (int n = 3; n < kItems; n += 10) overdue << n;
    test::ExpectRepaintsOfChangedRows<TFdep>(kept, alike, {
        {"read back with the same items", {}, refresh, QList<int>{}},
        {"an item changed by another station",
         [] {
             ASSERT_EQ(1, UpdateRows("ewid", {{"Okaz", QString("Felgi")}}, "IDe = ?", {QString("E002")}));
         },
         refresh, QList<int>{2}},
        {"the day moved on past some return dates", [&] { today = QDate(2026, 11, 20); }, refresh, overdue},
        {"the same day again", {}, refresh, QList<int>{}},
        {"scrolled below the first screenful of the page",
         {},
         [](TFdep& w) {
             w.SelectRow(75);
             w.DBG->scrollTo(w.Model->index(60, 0), QAbstractItemView::PositionAtTop);
         },
         std::nullopt},
        {"read back there with the same items", {}, refresh, QList<int>{}},
        {"an item changed there by another station",
         [] {
             ASSERT_EQ(1, UpdateRows("ewid", {{"Okaz", QString("Felgi")}}, "IDe = ?", {QString("E064")}));
         },
         refresh, QList<int>{64}},
        {"paged: an item of the second page", {},
         [](TFdep& w) { ASSERT_TRUE(w.SelectId("E230")); }, std::nullopt},
        {"read back on the second page with the same items", {}, refresh, QList<int>{}},
        {"the telephones filtered anywhere", {},
         [](TFdep& w) {
             w.CBosz->setCurrentIndex(2);
             w.Refresh();
         },
         std::nullopt},
        {"keyed, the same items", {}, key("600"), QList<int>{}},
        {"another key, the same items", {}, key("600 "), QList<int>{}},
        {"a key that leaves some items", {}, key("600 1"), std::nullopt},
    });
}

// The register's caption counts its items up to the caption's count without reading them, and the
// sums below the list are read only where the register holds no more: 1,000 items are counted and
// summed, 1,001 tell that there are more, without sums and without any item's amounts read.
TEST_P(DepositScreens, TheCaptionCountsTheItemsAndSumsOnlyARegisterNoLongerThanItCounts) {
    const auto addItems = [](int from, int to) {
        Transaction tx;
        for (int n = from; n < to; ++n)
            ASSERT_EQ(InsertRow("ewid", {{"IDe", QString("D%1").arg(n, 4, 10, QChar('0'))},
                                         {"Ro", QString("dep")}, {"Kier", QString("1")}, {"iz", n + 1},
                                         {"Data", QString("20241001")}, {"il", 2.0}, {"Ce", 1.25},
                                         {"Alias", QString("KOWAL")}, {"Okaz", QString("Opony")},
                                         {"Anul", QString("N")}, {"Wers", 0}}),
                      1);
        ASSERT_TRUE(tx.Commit());
    };
    // A returned item is not in the default view.
    addItems(0, 1);
    ASSERT_EQ(UpdateRows("ewid", {{"Kier", QString("2")}}, "IDe = ?", {QString("D0000")}), 1);
    struct Case {
        int items;
        QString caption, sums;
        bool summed;
    };
    const QList<Case> cases = {
        {1000, "(1000)",
         "Pozycji: 1000   Ilość: " + FormatQuantity(2000.0) + "   Koszt: " + FormatAmount(1250.0), true},
        {1001, "(" + TSqlRowModel::CountText(-1) + ")", "Pozycji: " + TSqlRowModel::CountText(-1), false},
    };
    int made = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        addItems(made, c.items + 1);
        if (HasFatalFailure()) return;
        made = c.items + 1;
        TFdep list;
        RecordStatements(true);
        list.show();
        ASSERT_TRUE(test::WaitFor([&] { return list.Lh->text().contains("("); }));
        RecordStatements(false);
        EXPECT_TRUE(list.Lh->text().contains(c.caption)) << S(list.Lh->text());
        EXPECT_EQ(S(list.Lsum->text()), S(c.sums));
        bool summed = false;
        for (const TRecordedStatement& st : RecordedStatements()) summed = summed || st.sql.contains("SUM(");
        EXPECT_EQ(summed, c.summed);
    }
}

// A number typed on the tab "Nr" moves the cursor to the register's item of that number, as far
// down as it lies, at its place in the register: however far it lies, the key runs as many
// statements; a number the register holds no item of (returned, deleted, none, or typed with
// signs or zeros of its own) reads no more of the register and leaves the cursor where it stood.
TEST_P(DepositScreens, TheNumberTabFindsAnItemAsFarAsItLiesAndReadsNoMoreForANumberNotHeld) {
    AddNumberedItems();
    if (HasFatalFailure()) return;
    const QList<std::pair<QString, int>> cases = {{"7", 7},   {"67", 67},   {"167", 167}, {" 167 ", 167},
                                                  {"15", 0},  {"150", 0},   {"0167", 0},  {"+167", 0},
                                                  {"abc", 0}, {"999", 0}};
    QMap<int, qsizetype> statementsOfItem;
    for (const auto& [typed, item] : cases) {
        SCOPED_TRACE(S(typed));
        statementsOfItem[item] = ExpectTypedFinds(0, typed, item).size();
    }
    // Items 67 and 167 both lie past the first page, 167 a hundred items further.
    EXPECT_EQ(statementsOfItem.value(167), statementsOfItem.value(67));
}

// A far number in the view of each state moves the cursor to its item, and a number of an item
// of another state leaves it where it stood; in the views of one state the items before the far
// one are counted in an index of the state and the number alone (the returned items not passed
// among those in deposit), and its item found in it without a sort.
TEST_P(DepositScreens, TheNumberTabFindsAFarItemOfEachStateCountingTheItemsBeforeItInAnIndexAlone) {
    AddNumberedItems();
    if (HasFatalFailure()) return;
    struct Case {
        int state;
        QString typed;
        int item;
    };
    const QList<Case> cases = {{1, "167", 167}, {1, "175", 0},   {2, "175", 175}, {2, "167", 0},
                               {2, "150", 0},   {0, "175", 175}, {0, "167", 167}, {0, "150", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + " " + S(c.typed));
        const QList<TRecordedStatement> key = ExpectTypedFinds(0, c.typed, c.item, c.state, 5);
        if (HasFatalFailure()) return;
        if (engine() != test::Engine::SQLite || c.state == 0 || c.item == 0) continue;
        bool counted = false;
        for (const TRecordedStatement& r : key) {
            if (!r.sql.contains(Tab("ewid"))) continue;
            const std::optional<QStringList> steps = test::SqlitePlanSteps(r);
            ASSERT_TRUE(steps) << S(r.sql);
            const QString plan = steps->join("\n");
            EXPECT_FALSE(plan.contains("TEMP B-TREE")) << S(r.sql) << "\n" << S(plan);
            if (!r.sql.startsWith("SELECT COUNT(*)") && !r.sql.startsWith("SELECT IDe ")) continue;
            counted = counted || r.sql.startsWith("SELECT COUNT(*)");
            EXPECT_TRUE(plan.contains("COVERING INDEX") && plan.contains("Kier=?")) << S(r.sql) << "\n" << S(plan);
        }
        EXPECT_TRUE(counted);
    }
}

// A text typed on the tab "Klient" searched from the start of the field moves the cursor to the
// first item whose client begins with it, ignoring case, as far down as it lies; a text no client
// begins with (typed wildcards are letters) reads no more of the register and leaves the cursor
// where it stood.
TEST_P(DepositScreens, TheSearchFromTheStartFindsAFarItemAndReadsNoMoreForATextNoItemBeginsWith) {
    AddNumberedItems();
    if (HasFatalFailure()) return;
    const QList<std::pair<QString, int>> cases = {{"kl007", 7}, {"KL16", 160}, {"kl15", 151},
                                                  {"KL9", 0},   {"KL%", 0},    {"x", 0}};
    for (const auto& [typed, item] : cases) {
        SCOPED_TRACE(S(typed));
        ExpectTypedFinds(3, typed, item);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, DepositScreens, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
