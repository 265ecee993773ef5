#pragma once
// The goods issue editor: goods taken off stock for a client without an invoice; its lines are
// the user's unsaved lines until the document is saved.
#include "warehouse/StockEditor.h"

namespace trovela {

class TFdWZAdd : public TStockEditor {
    Q_OBJECT
  public:
    explicit TFdWZAdd(QWidget* parent = nullptr);
};

}  // namespace trovela
