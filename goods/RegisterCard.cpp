/*
 * Registers the card group's forms with the form factory, for RegisterGoodsScreens to call.
 */
#include "goods/Register.h"
#include "goods/TFpodgl.h"
#include "goods/TFtowarAdd.h"
#include "shell/FormFactory.h"

namespace trovela {

void RegisterGoodsCardScreens() {
    RegisterForm<TFtowarAdd>();
    RegisterForm<TFpodgl>();
}

}  // namespace trovela
