/*
 * Gives the shared TStockList its MM kind, captions and editor TFdMMAdd.
 */
#include "warehouse/TFdMM.h"

namespace trovela {

TFdMM::TFdMM(QWidget* parent) : TStockList("MM", "Dokumenty MM", "Dokumenty MM (przesunięcia między magazynami)", "TFdMMAdd", parent) {}

}  // namespace trovela
