/*
 * Gives the shared TStockList its PW kind, captions and editor TFdPWAdd.
 */
#include "warehouse/TFdPW.h"

namespace trovela {

TFdPW::TFdPW(QWidget* parent) : TStockList("PW", "Dokumenty PW", "Dokumenty PW (przyjęcie na magazyn)", "TFdPWAdd", parent) {}

}  // namespace trovela
