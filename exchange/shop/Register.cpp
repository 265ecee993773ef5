/*
 * Registers the online shop's three screens with the form factory, so that the program can open
 * them through it.
 */
#include "exchange/shop/Register.h"

#include "exchange/shop/TFPSSklep.h"
#include "exchange/shop/TFtowarPS.h"
#include "exchange/shop/TFtowarSI.h"
#include "shell/FormFactory.h"

namespace trovela {

void RegisterShopScreens() {
    RegisterForm<TFPSSklep>();
    RegisterForm<TFtowarPS>();
    RegisterForm<TFtowarSI>();
}

}  // namespace trovela
