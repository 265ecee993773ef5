#pragma once
// Component consumption of a finished product: its recipe (`ewid` rows Ro "sklad") for a
// quantity of the product, each component with the quantity needed, its stock and its value at
// the purchase price, read in one statement.
#include <QList>
#include <QString>

namespace trovela {

struct ComponentNeed {
    QString code, name;
    double perUnit = 0, needed = 0, stock = 0, value = 0;
    bool short_ = false;  // the stock does not cover the need
};

struct Consumption {
    QList<ComponentNeed> rows;
    double totalQuantity = 0, totalValue = 0;
};

// The recipe of the product (its `towary` ID) for the quantity; the components' cards of the
// warehouse with several warehouses kept.
Consumption ComputeConsumption(const QString& productId, double quantity, const QString& warehouse);

}  // namespace trovela
