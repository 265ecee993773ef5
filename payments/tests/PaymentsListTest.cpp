// The payments list read on by seeks: for every order, with equal dates and numbers, empty
// numbers and a filter, the pages hold exactly the rows of the whole query in its order.
#include <QDate>

#include "payments/TFplatn.h"
#include "payments/tests/PaymentTestBase.h"

namespace trovela {
namespace {

using test::S;

class PaymentsListTest : public test::PaymentDbTest {};

TEST_P(PaymentsListTest, PagesReadBySeeksMatchTheWholeQueryInEveryOrder) {
    Transaction t;
    for (int i = 0; i < 70; ++i) {
        const QString nr = i % 9 == 4 ? QString() : QString("KP/%1").arg(i % 7);
        Row row{{"ID", QString("P%1").arg(i, 3, 10, QChar('0'))},
                        {"KB", QString(i % 3 == 0 ? "B" : "K")},
                        {"Ki", QString("i")},
                        {"Data", QString("202405%1").arg(1 + i % 4, 2, 10, QChar('0'))},
                        {"Fak", QString("FV/%1").arg(i % 5)},
                        {"Alias", QString(i % 2 ? "ABC" : "XYZ")},
                        {"Wart", double(i)},
                        {"Anul", QString(i == 13 ? "T" : "N")},
                        {"Wers", 0}};
        if (!nr.isEmpty()) row.append({"NrR", nr});
        ASSERT_EQ(InsertRow("platn", row), 1) << S(LastExecError);
    }
    ASSERT_TRUE(t.Commit());
    for (int order = 0; order < 4; ++order)
        for (const QString alias : {QString(), QString("ABC")}) {
            PaymentsFilter f;
            f.from = "20240101";
            f.to = "20241231";
            f.order = order;
            f.alias = alias;
            QVariantList p;
            QStringList whole;
            TDataSet ds;
            ASSERT_TRUE(OpenQuery(ds, PaymentsListSql(f, &p), p));
            for (; !ds.Eof(); ds.Next()) whole << ds.Str("ID");
            TPaymentsRowModel model;
            model.PageSize = 8;
            ASSERT_TRUE(model.SetFilter(f));
            while (model.canFetchMore({})) model.fetchMore({});
            QStringList paged;
            for (int r = 0; r < model.rowCount(); ++r) paged << model.Id(r);
            EXPECT_EQ(S(paged.join(" ")), S(whole.join(" "))) << "order " << order << " " << S(alias);
        }
}

INSTANTIATE_TEST_SUITE_P(Engines, PaymentsListTest, test::AllEngines(), test::EngineNamer());

}  // namespace
}  // namespace trovela
