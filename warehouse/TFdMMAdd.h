#pragma once
// The transfer editor: goods moved from one warehouse to another as pairs of lines.
#include "warehouse/StockEditor.h"

namespace trovela {

class TFdMMAdd : public TStockEditor {
    Q_OBJECT
  public:
    explicit TFdMMAdd(QWidget* parent = nullptr);
};

}  // namespace trovela
