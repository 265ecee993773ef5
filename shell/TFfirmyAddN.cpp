/*
 * Selects the simplified layout by passing true to the base constructor.
 */
#include "shell/TFfirmyAddN.h"

namespace trovela {

TFfirmyAddN::TFfirmyAddN(QWidget* parent) : TFfirmyAdd(true, parent) {}

}  // namespace trovela
