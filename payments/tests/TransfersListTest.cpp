// The issued transfers list: the search of each order moves the cursor to the first transfer, in
// the list's order, whose column begins with the typed text, wherever it lies in the list, and
// never narrows the list; the rows before and after it are the list's, with transfers without a
// date among them.
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>

#include "payments/TFprzel.h"
#include "payments/tests/PaymentTestBase.h"

namespace trovela {
namespace {

using test::S;

class TransfersListTest : public test::PaymentDbTest {
  protected:
    void SetUp() override {
        PaymentDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        test::CreateFirmTestTables({"przelewy"});
    }
    // Transfers with equal dates, payees differing in the case of their letters and by Polish
    // ones, titles with typed wildcards in them, a cancelled one and one without an amount.
    void AddTransfers() {
        const QStringList payees = {"Firma Alfa", "FIRMA BETA", QString::fromUtf8("Łódzka Spółka"),
                                    "firma beta", "Zeta_1", QString::fromUtf8("łąka"), "Omega"};
        Transaction t;
        for (int i = 0; i < 60; ++i) {
            Row row{{"ID", QString("T%1").arg(i, 3, 10, QChar('0'))},
                    {"Kier", QString(i % 4 == 0 ? "i" : "o")},
                    {"Typ", QString(i % 10 == 3 ? "G" : "P")},
                    {"Data", QString("2024%1").arg(301 + (i * 7) % 45, 4, 10, QChar('0'))},
                    {"O1", payees[(i * 3) % payees.size()]},
                    {"Z1", QString("Płatnik %1").arg(i % 9)},
                    {"Tyt", QString(i % 5 == 0 ? "FV 10%/%1" : "Zapłata za FV/%1").arg(i % 13)},
                    {"Anul", QString(i == 17 ? "T" : "N")},
                    {"Wers", 0}};
            if (i != 8) row.append({"Wart", 100.0 + i});
            ASSERT_EQ(InsertRow("przelewy", row), 1) << S(LastExecError);
        }
        ASSERT_TRUE(t.Commit());
    }
};

TEST_P(TransfersListTest, SearchMovesToTheFirstMatchInTheOrderWithoutNarrowingTheList) {
    AddTransfers();
    if (HasFatalFailure()) return;
    TFprzel w;
    w.Model->PageSize = 8;
    w.Model->FarPageSize = 4;
    w.show();
    struct Case {
        int order;
        QString text;
    };
    const Case cases[] = {
        {0, "2024"},      {0, "202404"},          {0, "20240303"},     {0, "202403031"},
        {0, "1999"},      {1, "firma b"},         {1, "FIRMA A"},      {1, QString::fromUtf8("ł")},
        {1, "zeta_"},     {1, "zz"},              {2, QString::fromUtf8("PŁATNIK 7")},
        {3, "fv 10%"},    {3, "zapłata za fv/12"}, {3, "X"},           {1, ""},
    };
    static const char* orders[] = {" ORDER BY Data DESC, ID", " ORDER BY O1, ID",
                                   " ORDER BY Z1, ID", " ORDER BY Tyt, ID"};
    static const char* fields[] = {"Data", "O1", "Z1", "Tyt"};
    const auto expectCase = [&](const Case& c, const char* when) {
        w.Esz->clear();
        w.CBidx->setCurrentIndex(c.order);
        w.Refresh();
        QStringList ids;
        int expected = c.text.isEmpty() ? 0 : -1;
        TDataSet ds;
        EXPECT_TRUE(OpenQuery(ds, "SELECT ID, " + QString(fields[c.order]) + " FROM " +
                                      Tab("przelewy") + " WHERE Anul <> ?" + orders[c.order],
                              {QString("T")}));
        for (; !ds.Eof(); ds.Next()) {
            if (expected < 0 && ds.Str(fields[c.order]).toUpper().startsWith(c.text.toUpper()))
                expected = int(ids.size());
            ids << ds.Str("ID");
        }
        w.Esz->setText(c.text);
        const std::string what = std::string(when) + " " + fields[c.order];
        if (expected >= 0) {
            EXPECT_EQ(w.CurrentRow(), expected) << what << " " << S(c.text);
            EXPECT_EQ(S(w.CurrentId()), S(ids.value(expected))) << what << " " << S(c.text);
        } else {
            EXPECT_LT(w.CurrentRow(), 8) << what << " " << S(c.text) << ": the cursor moved";
        }
        // The rows left unread before the found one, read when shown, and those after it.
        while (w.Model->canFetchMore({})) w.Model->fetchMore({});
        QStringList shown;
        for (int r = 0; r < w.Model->rowCount(); ++r) shown << w.Model->Id(r);
        EXPECT_EQ(S(shown.join(" ")), S(ids.join(" "))) << what << " " << S(c.text);
    };
    for (const Case& c : cases) expectCase(c, "dated");
    // Transfers without a date come last in the date's order; the rows after a found one reach
    // them too.
    for (const char* id : {"U1", "U0"})
        ASSERT_EQ(InsertRow("przelewy", {{"ID", QString(id)},
                                         {"Kier", QString("o")},
                                         {"O1", QString("Bez daty")},
                                         {"Anul", QString("N")},
                                         {"Wers", 0}}),
                  1);
    for (const Case& c : cases) expectCase(c, "undated too");
}

INSTANTIATE_TEST_SUITE_P(Engines, TransfersListTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
