/*
 * Opens the client window in purchase mode under its own name.
 */
#include "registers/analyses/TFanKlTowZa.h"

namespace trovela {

TFanKlTowZa::TFanKlTowZa(QWidget* parent) : TFanKlTow(true, parent) {
    setObjectName("TFanKlTowZa");
}

}  // namespace trovela
