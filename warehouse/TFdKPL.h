#pragma once
// The kit assemblies of a period with the components each took.
#include "warehouse/StockList.h"

namespace trovela {

class TFdKPL : public TStockList {
    Q_OBJECT
  public:
    explicit TFdKPL(QWidget* parent = nullptr);
};

}  // namespace trovela
