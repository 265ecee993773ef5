#pragma once
// The internal receipts of a period.
#include "warehouse/StockList.h"

namespace trovela {

class TFdPW : public TStockList {
    Q_OBJECT
  public:
    explicit TFdPW(QWidget* parent = nullptr);
};

}  // namespace trovela
