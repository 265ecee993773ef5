/*
 * Binds the shared TStockEditor to PW; all behaviour is inherited from it.
 */
#include "warehouse/TFdPWAdd.h"

namespace trovela {

TFdPWAdd::TFdPWAdd(QWidget* parent) : TStockEditor("PW", "Dokument PW", "Dokument PW", parent) {}

}  // namespace trovela
