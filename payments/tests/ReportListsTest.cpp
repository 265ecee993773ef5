// The report lists: the bank and card reports by year (newest first), register and number
// (highest first) as the plain statement orders them, each report's payments those that carry its
// number; the cash list's stored counters written when the cash on hand changed, not at every
// opening; a letter typed in a report grid leaves the list as it is (the lists have no search).
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>

#include "core/Texts.h"
#include "core/Values.h"
#include "payments/TFRapK.h"
#include "payments/tests/PaymentTestBase.h"

namespace trovela {
namespace {

using test::S;

class ReportListsTest : public test::PaymentDbTest {
  protected:
    void AddReportRow(const QString& id, const QString& kb, const QString& rej, int rok, int nr,
                      const QString& data, const QString& anul = "N") {
        ASSERT_EQ(InsertRow("rapkb", {{"ID", id},
                                      {"KB", kb},
                                      {"Rej", rej},
                                      {"Rok", QString::number(rok)},
                                      {"Mc", data.mid(4, 2)},
                                      {"Nr", nr},
                                      {"NrR", QString("%1/%2/%3").arg(rej).arg(nr).arg(rok)},
                                      {"Data", data},
                                      {"DataK", data},
                                      {"Wsk", QString("o")},
                                      {"Sp", 0.0},
                                      {"Wp", 0.0},
                                      {"Wy", 0.0},
                                      {"Akt", QString("T")},
                                      {"Anul", anul},
                                      {"Wers", 0}}),
                  1)
            << S(LastExecError);
    }
    static QStringList ListedIds(const TFRapK& w) {
        QStringList ids;
        for (int r = 0; r < w.Model->rowCount(); ++r) ids << w.Model->Id(r);
        return ids;
    }
    QString InfoTags() const {
        return QueryValue("SELECT Nazw4 FROM " + Tab("defs") + " WHERE Pole = ?", {"INFO"})
            .toString();
    }
};

// Two registers numbering from 1 in each year, reports dated out of their number order, a
// cancelled report and the other channels' reports: each list holds its channel's live reports
// in the plain statement's order.
TEST_P(ReportListsTest, BankAndCardReportsAreListedByYearRegisterAndNumber) {
    for (const char* kb : {"B", "V"}) {
        const QString k = kb;
        AddReportRow(k + "1", k, "RB", 2023, 7, "20231230");
        AddReportRow(k + "2", k, "RB", 2024, 1, "20240301");
        AddReportRow(k + "3", k, "RB", 2024, 2, "20240105");
        AddReportRow(k + "4", k, "AB", 2024, 2, "20240601");
        AddReportRow(k + "5", k, "AB", 2024, 1, "20240901");
        AddReportRow(k + "6", k, "RB", 2024, 3, "20240110", "T");
        AddReportRow(k + "7", k, "ZB", 2025, 1, "20250102");
    }
    AddReportRow("K1", "K", "RK", 2024, 1, "20240101");
    const QStringList expected = {"7", "4", "5", "3", "2", "1"};
    for (const char* kb : {"B", "V"}) {
        std::unique_ptr<TFRapK> w;
        if (QString(kb) == "B") w = std::make_unique<TFRapB>();
        else w = std::make_unique<TFRapV>();
        w->show();
        QStringList plain;
        TDataSet ds;
        ASSERT_TRUE(OpenQuery(ds,
                              "SELECT ID FROM " + Tab("rapkb") +
                                  " WHERE KB = ? AND Anul <> 'T' ORDER BY Rok DESC, Rej, Nr DESC",
                              {QString(kb)}));
        for (; !ds.Eof(); ds.Next()) plain << ds.Str("ID");
        QStringList want;
        for (const QString& e : expected) want << kb + e;
        EXPECT_EQ(S(plain.join(" ")), S(want.join(" "))) << kb;
        EXPECT_EQ(S(ListedIds(*w).join(" ")), S(want.join(" "))) << kb;
    }
}

// The cash list's opening stores the session's cash on hand (whole) when it differs from what the
// session holds, and writes nothing when it is the same.
TEST_P(ReportListsTest, CashListStoresTheCashOnHandOnlyWhenItChanged) {
    AddReport("R5", "K", "RK/5/2024", "20240101", "20241231");
    ASSERT_EQ(UpdateRowById("rapkb", {{"Sp", 100.0}, {"Wp", 250.4}, {"Wy", 80.0}, {"Rej", QString("RK")}},
                            "R5"),
              1);
    TFRapK list;
    list.show();
    EXPECT_EQ(S(GetTagValue(InfoTags(), "ikasa")), "270");
    // Marked as unchanged: an opening that finds the same cash on hand leaves the row so.
    ASSERT_TRUE(ExecSql("UPDATE " + Tab("defs") + " SET Akt = 'N' WHERE Pole = 'INFO'"));
    list.hide();
    list.show();
    EXPECT_EQ(S(QueryValue("SELECT Akt FROM " + Tab("defs") + " WHERE Pole = 'INFO'").toString()),
              "N");
    ASSERT_EQ(UpdateRowById("rapkb", {{"Wp", 300.0}}, "R5"), 1);
    list.hide();
    list.show();
    EXPECT_EQ(S(GetTagValue(InfoTags(), "ikasa")), "320");
    EXPECT_DOUBLE_EQ(CashOnHandCounter, 320);
}

// A letter, a digit or a space typed in the report grid of each list: no search waits to reload
// the list, the hidden box stays empty and the list holds the same rows.
TEST_P(ReportListsTest, ALetterTypedInAReportGridLeavesTheListAsItIs) {
    AddReportRow("K1", "K", "RK", 2024, 1, "20240101");
    AddReportRow("B1", "B", "RB", 2024, 1, "20240101");
    AddReportRow("V1", "V", "RV", 2024, 1, "20240101");
    TFRapK cash;
    TFRapB bank;
    TFRapV card;
    for (TFRapK* w : std::initializer_list<TFRapK*>{&cash, &bank, &card}) {
        w->show();
        const QStringList before = ListedIds(*w);
        ASSERT_EQ(before.size(), 1);
        for (const QString& c : {QString("a"), QString("7"), QString(" ")}) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, c);
            QApplication::sendEvent(w->DBG, &press);
            EXPECT_FALSE(w->SearchPending()) << S(w->Channel) << " " << S(c);
            EXPECT_TRUE(w->Esz->text().isEmpty()) << S(w->Channel) << " " << S(c);
        }
        EXPECT_EQ(ListedIds(*w), before) << S(w->Channel);
    }
}

// The payments under a bank or card report are those that carry its number, newest first and
// within a day the highest number first: not a payment of its period attached to another report,
// nor a cancelled one, nor the other channel's; one dated outside the period is shown.
TEST_P(ReportListsTest, ABankOrCardReportShowsThePaymentsThatCarryItsNumber) {
    // "@" stands for the report's own number.
    struct Payment {
        const char *id, *rapk, *data;
        int nr;
        const char* anul;
    };
    const QList<Payment> payments = {
        {"1", "", "20240301", 1, "N"},          // of the period, attached to no report
        {"2", "@", "20240301", 2, "N"},
        {"3", "X/9/2024", "20240301", 3, "N"},  // another report's
        {"4", "@", "20240215", 4, "N"},         // before the period
        {"5", "@", "20240301", 5, "T"},         // cancelled
        {"6", "@", "20240301", 6, "N"},         // the same day, a higher number
    };
    for (const char* kb : {"B", "V"}) {
        const QString k = kb;
        AddReportRow(k + "1", k, "R" + k, 2024, 1, "20240301");
        for (const Payment& p : payments)
            ASSERT_EQ(InsertRow("platn", {{"ID", k + "P" + p.id},
                                          {"KB", k},
                                          {"Ki", QString("i")},
                                          {"Nr", p.nr},
                                          {"NrR", k + "P/" + p.id},
                                          {"RapK", QString(p.rapk) == "@" ? "R" + k + "/1/2024"
                                                                          : QString(p.rapk)},
                                          {"Data", QString(p.data)},
                                          {"Wart", 10.0},
                                          {"Anul", QString(p.anul)},
                                          {"Wers", 0}}),
                      1)
                << S(LastExecError);
    }
    // The other channel's payment carrying the bank report's number is not the bank report's.
    ASSERT_EQ(InsertRow("platn", {{"ID", QString("KX")}, {"KB", QString("K")}, {"Ki", QString("i")},
                                  {"Nr", 9}, {"RapK", QString("RB/1/2024")},
                                  {"Data", QString("20240301")}, {"Wart", 1.0},
                                  {"Anul", QString("N")}, {"Wers", 0}}),
              1);
    TFRapB bank;
    TFRapV card;
    for (TFRapK* w : std::initializer_list<TFRapK*>{&bank, &card}) {
        w->show();
        ASSERT_EQ(ListedIds(*w).size(), 1);
        w->SelectRow(0);
        QStringList shown;
        for (int r = 0; r < w->Items->rowCount(); ++r) shown << w->Items->Id(r);
        const QString k = w->Channel;
        EXPECT_EQ(S(shown.join(" ")), S(QStringList{k + "P6", k + "P2", k + "P4"}.join(" ")))
            << S(k);
    }
}

// Each list's report and payment columns: the bank list its account, report, statement, day and
// balances; the card list its report, period and receipts; the cells as the report holds them.
TEST_P(ReportListsTest, BankAndCardListsShowTheirOwnColumns) {
    AddReportRow("B1", "B", "RB", 2024, 1, "20240301");
    AddReportRow("V1", "V", "RV", 2024, 1, "20240301");
    for (const char* id : {"B1", "V1"})
        ASSERT_EQ(UpdateRowById("rapkb", {{"Str1", QString("PL 11 2222")}, {"Wsk", QString("W7")},
                                          {"DataK", QString("20240331")}, {"Sp", 100.0},
                                          {"Wp", 50.5}, {"Wy", 20.0}},
                                id),
                  1);
    const auto captions = [](const QAbstractItemModel& m) {
        QStringList out;
        for (int c = 0; c < m.columnCount(); ++c)
            out << m.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        return out.join("|");
    };
    const auto cells = [](const QAbstractItemModel& m) {
        QStringList out;
        for (int c = 0; c < m.columnCount(); ++c) out << m.index(0, c).data().toString();
        return out.join("|");
    };
    TFRapB bank;
    TFRapV card;
    struct Case {
        TFRapK* list;
        const char *reports, *payments;
    };
    for (const Case& c : {Case{&bank,
                               "Konto bankowe|Raport bankowy|Wyciąg|Z dnia|Stan początkowy|Wpłaty|"
                               "Wypłaty|Stan końcowy",
                               " K|Dokument|Data|Klient|Nr rejestru|Faktura|Wartość|Tytułem"},
                          Case{&card, "Raport|Od dnia|Do dnia|Wpłaty",
                               " K|Dokument|Data|Klient|Nr rejestru|Faktura|Wartość|Tytułem"}}) {
        c.list->show();
        ASSERT_EQ(c.list->Model->rowCount(), 1);
        EXPECT_EQ(S(captions(*c.list->Model)), c.reports) << S(c.list->Channel);
        EXPECT_EQ(S(captions(*c.list->Items)), c.payments) << S(c.list->Channel);
    }
    EXPECT_EQ(S(cells(*bank.Model)), S("PL 11 2222|RB/1/2024|W7|01.03.2024|" + FormatAmount(100) + "|" +
                                       FormatAmount(50.5) + "|" + FormatAmount(20) + "|" +
                                       FormatAmount(130.5)));
    EXPECT_EQ(S(cells(*card.Model)), S("RV/1/2024|01.03.2024|31.03.2024|" + FormatAmount(50.5)));
}

INSTANTIATE_TEST_SUITE_P(Engines, ReportListsTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
