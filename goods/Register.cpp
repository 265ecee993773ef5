#include "goods/Register.h"

#include "goods/TFtowarN.h"
#include "printing/builders/StockBuilders.h"
#include "printing/preview/DocumentPrints.h"

namespace trovela {

void RegisterGoodsScreens() {
    RegisterGoodsCardScreens();
    RegisterGoodsListScreens();
    RegisterGoodsRegisterScreens();
    RegisterGoodsStockScreens();
    // The goods list's printouts go to the printing folder.
    TFtowarN::PrintStockSheet = &trovela::PrintStockSheet;
    TFtowarN::PrintSalesDocument = &trovela::PrintSalesDocument;
    // The goods' printouts: stock sheet and price list.
    InstallStockBuilders();
}

}  // namespace trovela
