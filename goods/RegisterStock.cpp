/*
 * Registers the forms of the stock and price group with the form factory, called from
 * RegisterGoodsScreens. TFCenAdd has no include under its own name, so its declaration must come
 * through one of the headers included here.
 */
#include "goods/Register.h"

#include "goods/TFCen.h"
#include "goods/TFStanDz.h"
#include "goods/TFcennik.h"
#include "goods/TFcenniktow.h"
#include "goods/TFetykietyT.h"
#include "goods/TFopcjeDef.h"
#include "goods/TFzuz.h"
#include "goods/TFobrot.h"
#include "goods/TFobrotCW.h"
#include "shell/FormFactory.h"

namespace trovela {

void RegisterGoodsStockScreens() {
    RegisterForm<TFobrotCW>();
    RegisterForm<TFobrot>();
    RegisterForm<TFStanDz>();
    RegisterForm<TFcenniktow>();
    RegisterForm<TFCen>();
    RegisterForm<TFCenAdd>();
    RegisterForm<TFcennik>();
    RegisterForm<TFetykietyT>();
    RegisterForm<TFopcjeDef>();
    RegisterForm<TFzuz>();
}

}  // namespace trovela
