/*
 * Binds the shared TStockEditor to RW; all behaviour is inherited from it.
 */
#include "warehouse/TFdRWAdd.h"

namespace trovela {

TFdRWAdd::TFdRWAdd(QWidget* parent) : TStockEditor("RW", "RW", "Dokument RW", parent) {}

}  // namespace trovela
