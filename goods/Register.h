#pragma once
// The goods folder's screens as the rest of the program reaches them.

namespace trovela {

// Registers every form of the folder with the form factory. Run once at start-up; safe to run
// again.
void RegisterGoodsScreens();

// The parts of it, one per group of screens.
void RegisterGoodsCardScreens();
void RegisterGoodsListScreens();
void RegisterGoodsRegisterScreens();
// Stock and turnover, stock at a date, bulk price changes.
void RegisterGoodsStockScreens();

}  // namespace trovela
