#pragma once
// The internal receipt editor: goods put on stock, the goods card made for a new code.
#include "warehouse/StockEditor.h"

namespace trovela {

class TFdPWAdd : public TStockEditor {
    Q_OBJECT
  public:
    explicit TFdPWAdd(QWidget* parent = nullptr);
};

}  // namespace trovela
