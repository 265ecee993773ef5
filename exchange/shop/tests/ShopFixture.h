#pragma once
// The shop tests' fixture: the firm of the order tests on each engine (its numbering, stock
// reservations and session), plus the online shop's own database on the MariaDB test server,
// made from the pinned table list below (the shop's tables, not the program's schema), with its
// languages 1 "en" and 2 "pl", the customer group 1, the root category 1 and the tax 1 of 23%.
#include <QSqlQuery>
#include <memory>

#include "exchange/shop/ShopDb.h"
#include "exchange/shop/ShopPasses.h"
#include "exchange/shop/ShopSettings.h"
#include "exchange/shop/tests/ShopTables.h"
#include "orders/tests/OrdersFixture.h"

namespace trovela::test {

class ShopTest : public OrdersTest {
  public:
    void SetUp() override;
    void TearDown() override;

    // A statement on the shop database (the fixture's own checks).
    QVariant ShopValue(const QString& sql, const QVariantList& p = {});
    void ShopExec(const QString& sql, const QVariantList& p = {});
    qint64 ShopCount(const QString& table, const QString& where = "1=1", const QVariantList& p = {});

    // A goods card published to the shop.
    void AddShopGoods(const QString& kod, const QString& gr, double cb1, double stan,
                      const QString& sn = {});
    void AddGroup(const QString& name, const QVariant& f1 = 0, const QVariant& f2 = QVariant());
    void AddShopClient(const QString& id, const QString& mail, const QString& stored, double rab,
                       qint64 nID = 0);
    QVariant Local(const QString& sql, const QVariantList& p = {}) { return QueryValue(sql, p); }

    std::unique_ptr<FreshDatabase> shopDb_;
    TShopSettings settings_;
    TShopDb shop_;
};

}  // namespace trovela::test
