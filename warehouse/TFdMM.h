#pragma once
// The transfers between warehouses of a period.
#include "warehouse/StockList.h"

namespace trovela {

class TFdMM : public TStockList {
    Q_OBJECT
  public:
    explicit TFdMM(QWidget* parent = nullptr);
};

}  // namespace trovela
