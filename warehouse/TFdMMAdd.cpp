/*
 * Binds the shared TStockEditor to MM; all behaviour is inherited from it.
 */
#include "warehouse/TFdMMAdd.h"

namespace trovela {

TFdMMAdd::TFdMMAdd(QWidget* parent) : TStockEditor("MM", "Dokument MM", "Dokument MM", parent) {}

}  // namespace trovela
