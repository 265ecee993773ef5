#pragma once
// The internal issues of a period.
#include "warehouse/StockList.h"

namespace trovela {

class TFdRW : public TStockList {
    Q_OBJECT
  public:
    explicit TFdRW(QWidget* parent = nullptr);
};

}  // namespace trovela
