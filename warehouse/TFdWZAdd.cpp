/*
 * Binds the shared TStockEditor to WZ; all behaviour is inherited from it.
 */
#include "warehouse/TFdWZAdd.h"

namespace trovela {

TFdWZAdd::TFdWZAdd(QWidget* parent) : TStockEditor("WZ", "Dokumenty WZ", "Dokument WZ", parent) {}

}  // namespace trovela
