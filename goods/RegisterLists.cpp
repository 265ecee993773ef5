/*
 * Registers the list group's three forms with the form factory; RegisterGoodsScreens calls it at
 * start-up.
 */
#include "goods/Register.h"
#include "goods/TFgrd.h"
#include "goods/TFtowarAddN.h"
#include "goods/TFtowarN.h"
#include "shell/FormFactory.h"

namespace trovela {

void RegisterGoodsListScreens() {
    RegisterForm<TFtowarN>();
    RegisterForm<TFtowarAddN>();
    RegisterForm<TFgrd>();
}

}  // namespace trovela
