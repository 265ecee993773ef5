#pragma once
// The internal issue editor: goods taken off stock for the firm's own use.
#include "warehouse/StockEditor.h"

namespace trovela {

class TFdRWAdd : public TStockEditor {
    Q_OBJECT
  public:
    explicit TFdRWAdd(QWidget* parent = nullptr);
};

}  // namespace trovela
