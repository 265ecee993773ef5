#pragma once
// Purchases by supplier and goods: the design of the sales window over the purchases.
#include "registers/analyses/TFanKlTow.h"

namespace trovela {

class TFanKlTowZa : public TFanKlTow {
    Q_OBJECT
  public:
    explicit TFanKlTowZa(QWidget* parent = nullptr);
};

}  // namespace trovela
