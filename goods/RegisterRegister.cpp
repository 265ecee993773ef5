/*
 * Registers the four forms of the register group with the form factory, as one step of
 * RegisterGoodsScreens.
 */
#include "goods/Register.h"

#include "goods/TFTowarNW.h"
#include "goods/TFtowar.h"
#include "goods/TFwyb.h"
#include "goods/TFwybTow.h"
#include "shell/FormFactory.h"

namespace trovela {

void RegisterGoodsRegisterScreens() {
    RegisterForm<TFtowar>();
    RegisterForm<TFwyb>();
    RegisterForm<TFwybTow>();
    RegisterForm<TFTowarNW>();
}

}  // namespace trovela
