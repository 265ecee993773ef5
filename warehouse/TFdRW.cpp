/*
 * Gives the shared TStockList its RW kind, captions and editor TFdRWAdd.
 */
#include "warehouse/TFdRW.h"

namespace trovela {

TFdRW::TFdRW(QWidget* parent) : TStockList("RW", "Dokumenty RW", "Dokumenty RW (wydanie z magazynu)", "TFdRWAdd", parent) {}

}  // namespace trovela
