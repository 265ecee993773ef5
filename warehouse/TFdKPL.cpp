/*
 * Gives the shared TStockList its KPL kind, captions and editor TFkplAdd.
 */
#include "warehouse/TFdKPL.h"

namespace trovela {

TFdKPL::TFdKPL(QWidget* parent) : TStockList("KPL", "Dokumenty KPL", "Kompletacja towarów KPL", "TFkplAdd", parent) {}

}  // namespace trovela
